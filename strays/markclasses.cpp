/*
 * Converts between mark classes and their names: one name per class, a comma-joined list for a
 * set, and a parser for user-written lists that ignores case and treats blanks, tabs and commas
 * alike as separators.
 */
#include "markclasses.h"

#include "asciicase.h"

namespace {

constexpr const char *Names[MarkClassCount] = {"invalid",    "controls", "invisible",  "bidi",    "spaces",
                                               "lookalikes", "mojibake", "typography", "nonascii"};

bool IsSeparator(char c)
{
    return c == ' ' || c == '\t' || c == ',';
}

} // namespace

const char *MarkClassName(TMarkClass c)
{
    // The modulo keeps any value of the enum's underlying type inside the name array.
    return Names[unsigned(c) % MarkClassCount];
}

std::string MarkClassList(TMarkClasses classes)
{
    std::string list;
    for (int i = 0; i < MarkClassCount; ++i)
        if (classes.Has(TMarkClass(i)))
            list += (list.empty() ? "" : ",") + std::string(Names[i]);
    return list;
}

bool ParseMarkClasses(std::string_view text, TMarkClasses &classes, std::string &badName)
{
    TMarkClasses parsed;
    bool any = false;
    std::size_t i = 0;
    while (i < text.size()) {
        if (IsSeparator(text[i])) {
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < text.size() && !IsSeparator(text[end]))
            ++end;
        const std::string_view written = text.substr(i, end - i);
        const std::string name = AsciiLower(written);
        i = end;
        any = true;
        if (name == "all") {
            parsed = TMarkClasses::All();
            continue;
        }
        int found = -1;
        for (int c = 0; c < MarkClassCount && found < 0; ++c)
            if (name == Names[c])
                found = c;
        if (found < 0) {
            // classes is left unchanged, and badName keeps the name as it was written.
            badName = std::string(written);
            return false;
        }
        parsed = parsed.With(TMarkClass(found));
    }
    // Empty text or separators alone leave any false and give the default; "all" adds every class,
    // so other names before or after it change nothing, e.g. "bidi, ALL" yields all.
    classes = any ? parsed : DefaultMarkClasses;
    return true;
}
