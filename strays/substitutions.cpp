/*
 * Parses KEY=TEXT lines into two maps, one keyed by code point and one by byte, and records an
 * error for each rejected line instead of stopping. Values are unquoted before they are checked
 * and quoted when written back, so a text that begins or ends with white space or a double quote
 * survives the INI reader's trimming. The default table is built by writing the default entries
 * out as numbered lines and passing them through the same parser, so defaults and user files
 * follow one set of rules. The entry list and the table are each built once, on first use, in
 * function-local statics.
 */
#include "substitutions.h"

#include "utf8rules.h"
#include "utf8sequence.h"

#include <cstdio>

#include <unicode/uchar.h>

namespace {

std::string_view TrimBlanks(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    // A trailing '\r' is dropped as well, so a line from a file with CRLF endings parses the same
    // as one with LF endings.
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

bool IsValidUtf8(std::string_view text)
{
    const auto *bytes = reinterpret_cast<const std::uint8_t *>(text.data());
    // Each step decodes one sequence and moves on by its length; the first invalid sequence ends
    // the walk, and empty text counts as valid.
    for (std::size_t i = 0; i < text.size();) {
        const TUtf8Sequence sequence = DecodeUtf8Sequence(bytes + i, text.size() - i);
        if (sequence.Invalid != TInvalidUtf8::None)
            return false;
        i += sequence.Length;
    }
    return true;
}

// The first and the last character of valid UTF-8 text.
char32_t FirstCodePoint(std::string_view text)
{
    return DecodeUtf8Sequence(reinterpret_cast<const std::uint8_t *>(text.data()), text.size()).CodePoint;
}

char32_t LastCodePoint(std::string_view text)
{
    // Steps back over continuation bytes to the last lead byte. The text must not be empty;
    // QuoteSubstitutionValue checks this before calling.
    std::size_t start = text.size() - 1;
    while (start > 0 && IsUtf8Continuation(std::uint8_t(text[start])))
        --start;
    return FirstCodePoint(text.substr(start));
}

// Characters that the INI reader would trim off the ends of a value, or
// that would be taken for enclosing quotes.
bool NeedsQuotesAtEnd(char32_t c)
{
    // Both ICU white-space tests are asked, so a character that either one counts as space is
    // quoted; the plain space of the defaults, " ", is written as "\" \"".
    return c == '"' || u_isUWhiteSpace(UChar32(c)) || u_isspace(UChar32(c));
}

// "0xNN" (one or two hex digits, any case) of a byte.
bool ParseByteKey(std::string_view key, std::uint8_t &value)
{
    // Only 3 or 4 characters are accepted: "0x" followed by one or two hex digits. So "0x9" gives
    // 9, "0x93" gives 0x93 and "0x100" is rejected by its length, which means the result always
    // fits in a byte.
    if (key.size() < 3 || key.size() > 4 || key[0] != '0' || (key[1] != 'x' && key[1] != 'X'))
        return false;
    unsigned result = 0;
    for (const char c : key.substr(2)) {
        const unsigned digit = c >= '0' && c <= '9'   ? unsigned(c - '0')
                               : c >= 'a' && c <= 'f' ? unsigned(c - 'a' + 10)
                               : c >= 'A' && c <= 'F' ? unsigned(c - 'A' + 10)
                                                      : 16u;
        // Any character that is not a hex digit maps to 16 and rejects the whole key.
        if (digit > 15)
            return false;
        result = result * 16 + digit;
    }
    value = std::uint8_t(result);
    return true;
}

std::string Quoted(std::string_view text)
{
    return "\"" + std::string(text) + "\"";
}

// Adds the entry unless its key came before; returns the error text then.
template <class Key>
std::string AddEntry(std::map<Key, std::string> &entries, std::map<Key, std::size_t> &lineOf, Key key,
                     std::string text, std::size_t line, std::string_view keyText)
{
    // try_emplace leaves lineOf unchanged when the key is already there, so the first line wins
    // and its number goes into the message. entries is written only for a new key, which keeps the
    // two maps in step.
    const auto [where, added] = lineOf.try_emplace(key, line);
    if (!added)
        return Quoted(keyText) + " is given again; line " + std::to_string(where->second) + " is used";
    entries.emplace(key, std::move(text));
    return {};
}

std::vector<TSubstitutionEntryText> MakeDefaultEntries()
{
    std::vector<TSubstitutionEntryText> entries;
    // Adds one entry for each code point of the inclusive range first..last, keyed by
    // CodePointLabel and with the value quoted as the file needs it; 0x2018..0x201B gives four
    // entries that all map to an apostrophe.
    const auto add = [&](char32_t first, char32_t last, std::string_view text) {
        for (char32_t c = first; c <= last; ++c)
            entries.push_back({CodePointLabel(c), QuoteSubstitutionValue(text)});
    };
    add(0x00A0, 0x00A0, " ");
    add(0x2000, 0x200A, " ");
    add(0x202F, 0x202F, " ");
    add(0x205F, 0x205F, " ");
    add(0x3000, 0x3000, " ");
    add(0x2010, 0x2013, "-");
    add(0x2212, 0x2212, "-");
    add(0x2014, 0x2015, "--");
    add(0x2018, 0x201B, "'");
    add(0x2032, 0x2032, "'");
    add(0x201C, 0x201F, "\"");
    add(0x2033, 0x2033, "\"");
    add(0x2026, 0x2026, "...");
    // Removed: the zero-width characters, the soft hyphen, the
    // bidirectional controls and the byte-order mark (which is marked, and
    // so fixed, only away from the first byte).
    add(0x200B, 0x200D, "");
    add(0x2060, 0x2060, "");
    add(0x00AD, 0x00AD, "");
    add(0x061C, 0x061C, "");
    add(0x200E, 0x200F, "");
    add(0x202A, 0x202E, "");
    add(0x2066, 0x2069, "");
    add(0xFEFF, 0xFEFF, "");
    // Bytes mode: Windows-1252 punctuation and the Latin-1 no-break space.
    const auto addByte = [&](unsigned value, std::string_view text) {
        // The key holds "0x", two upper-case hex digits and the terminator; every value passed
        // here is below 0x100, so a key such as "0x93" is read back by ParseByteKey.
        char key[8];
        std::snprintf(key, sizeof key, "0x%02X", value);
        entries.push_back({key, QuoteSubstitutionValue(text)});
    };
    addByte(0x91, "'");
    addByte(0x92, "'");
    addByte(0x93, "\"");
    addByte(0x94, "\"");
    addByte(0x95, "*");  // bullet
    addByte(0x96, "-");
    addByte(0x97, "--");
    addByte(0x85, "...");
    addByte(0xA0, " ");
    return entries;
}

} // namespace

const std::string *TSubstitutions::ForCodePoint(char32_t codePoint) const
{
    const auto found = CodePoints.find(codePoint);
    return found == CodePoints.end() ? nullptr : &found->second;
}

const std::string *TSubstitutions::ForByte(std::uint8_t value) const
{
    const auto found = Bytes.find(value);
    return found == Bytes.end() ? nullptr : &found->second;
}

TSubstitutionParse ParseSubstitutions(const std::vector<TIniLineText> &lines)
{
    TSubstitutionParse parse;
    std::map<char32_t, std::size_t> codePointLines;
    std::map<std::uint8_t, std::size_t> byteLines;
    for (const TIniLineText &line : lines) {
        const std::string_view text = TrimBlanks(line.Text);
        if (text.empty() || text.front() == ';')
            continue;
        // The first '=' separates key from value, so the value may itself contain '=';
        // "U+2014=a=b" maps to "a=b".
        const std::size_t equals = text.find('=');
        if (equals == std::string_view::npos) {
            parse.Errors.push_back({line.Number, Quoted(text) + " is not a line KEY=TEXT"});
            continue;
        }
        const std::string_view key = TrimBlanks(text.substr(0, equals));
        // The value is trimmed and then loses one pair of enclosing quotes, so "\" \"" gives a
        // single space.
        const std::string value = UnquoteSubstitutionValue(TrimBlanks(text.substr(equals + 1)));
        std::string error;
        char32_t codePoint = 0;
        std::uint8_t byte = 0;
        // The value is checked first, so a line with both a bad key and invalid UTF-8 reports only
        // the UTF-8 error. The code-point form is tried before the byte form, and a rejected line
        // is left out while parsing goes on.
        if (!IsValidUtf8(value))
            error = "the text for " + Quoted(key) + " is not valid UTF-8";
        else if (ParseCodePointLabel(key, codePoint))
            error = AddEntry(parse.Table.CodePoints, codePointLines, codePoint, value, line.Number, key);
        else if (ParseByteKey(key, byte))
            error = AddEntry(parse.Table.Bytes, byteLines, byte, value, line.Number, key);
        else
            error = Quoted(key) + " is neither a code point U+XXXX (up to U+10FFFF, no surrogate) nor a byte 0xNN";
        if (!error.empty())
            parse.Errors.push_back({line.Number, std::move(error)});
    }
    return parse;
}

std::string SubstitutionErrorText(std::string_view fileName, const TSubstitutionError &error)
{
    return std::string(fileName) + ", line " + std::to_string(error.Line) + ": " + error.Reason;
}

std::string QuoteSubstitutionValue(std::string_view text)
{
    // Empty text and invalid UTF-8 are written without quotes. Otherwise quotes are added when the
    // first or last character would be trimmed or taken for a quote: " " becomes "\" \"", "\""
    // becomes "\"\"\"", and "--" stays as written.
    if (!text.empty() && IsValidUtf8(text)
        && (NeedsQuotesAtEnd(FirstCodePoint(text)) || NeedsQuotesAtEnd(LastCodePoint(text))))
        return Quoted(text);
    return std::string(text);
}

std::string UnquoteSubstitutionValue(std::string_view value)
{
    // Two characters are needed to form a pair, so a lone '"' is kept as it is. Only the outermost
    // pair is removed, so "\"\"\"" gives "\"".
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
        value = value.substr(1, value.size() - 2);
    return std::string(value);
}

const std::vector<TSubstitutionEntryText> &DefaultSubstitutionEntries()
{
    // Built on the first call; C++ runs this initialisation only once, even when callers arrive
    // concurrently.
    static const std::vector<TSubstitutionEntryText> entries = MakeDefaultEntries();
    return entries;
}

std::string DefaultSubstitutionSection()
{
    std::string section = "[Substitutions]\n";
    for (const TSubstitutionEntryText &entry : DefaultSubstitutionEntries())
        section += entry.Key + "=" + entry.Value + "\n";
    return section;
}

const TSubstitutions &DefaultSubstitutions()
{
    // Lines are numbered from 1 in entry order, as in a file. Any parse errors are discarded and
    // only the table is kept.
    static const TSubstitutions table = [] {
        std::vector<TIniLineText> lines;
        for (const TSubstitutionEntryText &entry : DefaultSubstitutionEntries())
            lines.push_back({lines.size() + 1, entry.Key + "=" + entry.Value});
        return ParseSubstitutions(lines).Table;
    }();
    return table;
}
