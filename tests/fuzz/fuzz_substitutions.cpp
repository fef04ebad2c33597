// The substitution table reader on any lines: parsing, the error texts, and
// the quoting of every value read, which must give the same text back.
#include "substitutions.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// Splits the input into lines numbered from 1, cutting at each "\n" and dropping one trailing "\r"
// so that CRLF and LF input give the same line texts.
std::vector<TIniLineText> Lines(const std::uint8_t *data, std::size_t size)
{
    std::vector<TIniLineText> lines;
    std::string text(reinterpret_cast<const char *>(data), size);
    std::size_t start = 0;
    for (std::size_t number = 1; start <= text.size(); ++number) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back({number, line});
        start = end + 1;
    }
    return lines;
}

void CheckRoundTrip(const std::string &text)
{
    // Every value the parser put in the table must come back unchanged after quoting and
    // unquoting, or the run stops with a trap.
    if (UnquoteSubstitutionValue(QuoteSubstitutionValue(text)) != text)
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const TSubstitutionParse parse = ParseSubstitutions(Lines(data, size));
    for (const TSubstitutionError &error : parse.Errors)
        SubstitutionErrorText("sorvane.ini", error);
    for (const auto &[codePoint, text] : parse.Table.CodePoints)
        CheckRoundTrip(text);
    for (const auto &[value, text] : parse.Table.Bytes)
        CheckRoundTrip(text);
    return 0;
}
