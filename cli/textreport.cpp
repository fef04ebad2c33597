/*
 * Prints the report as lines on standard output. BeginFile remembers the file's shown name and
 * unit, each Finding becomes one line at once, EndFile prints a summary line and Total one closing
 * line. The wording follows the run kind (check, fix or dry run), and the unit follows the file's
 * mode, with "unit" in the total once both modes were seen.
 */
#include "textreport.h"

#include "options.h"

#include <cctype>
#include <charconv>

namespace {

std::string Plural(std::uint64_t count, const char *word)
{
    // 1 gives "1 file"; 0 and 2 give "0 files" and "2 files".
    return std::to_string(count) + ' ' + word + (count == 1 ? "" : "s");
}

void PrintLine(const std::string &line)
{
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
}

void AppendNumber(std::string &text, std::uint64_t value, int base = 10)
{
    // 24 chars hold the 20 decimal digits of any 64-bit value.
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value, base).ptr;
    for (char *c = digits; c != end; ++c)
        text += base == 16 ? char(std::toupper(static_cast<unsigned char>(*c))) : *c;
}

// The text with line ends, tabs and other control characters written as C
// escapes, so that a replacement never breaks the report's line (quotes
// and backslashes stay as they are, as the report has always shown them).
std::string Escaped(const std::string &text)
{
    std::string escaped;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\n')
            escaped += "\\n";
        else if (c == '\r')
            escaped += "\\r";
        else if (c == '\t')
            escaped += "\\t";
        else if (byte < 0x20 || byte == 0x7F) {
            static const char digits[] = "0123456789ABCDEF";
            escaped += "\\x";
            escaped += digits[byte >> 4];
            escaped += digits[byte & 15];
        } else
            escaped += c;
    }
    return escaped;
}

} // namespace

void TTextReport::BeginFile(const std::string &file, TEncoding encoding)
{
    FName = QuotedName(file);
    FUnit = encoding == TEncoding::Utf8 ? "character" : "byte";
    // The first file sets the total's unit; a later file in the other mode makes it "unit", which
    // then stays.
    FTotalUnit = !FTotalUnit || FTotalUnit == FUnit ? FUnit : "unit";
}

void TTextReport::Finding(const std::string &, const TFinding &finding)
{
    // FLine keeps its capacity from finding to finding, so a long run of findings does not
    // allocate a line each time.
    std::string &line = FLine;
    line.assign(FName);
    line += ':';
    AppendNumber(line, finding.Line);
    line += ':';
    AppendNumber(line, finding.Column);
    line += ": offset 0x";
    AppendNumber(line, finding.Offset, 16);
    line += ": ";
    line += finding.Name;
    // A finding of no bytes (an allowance that allows nothing) has none
    // to show.
    if (!finding.Bytes.empty()) {
        line += " (";
        AppendHexBytes(line, finding.Bytes);
        line += ')';
    }
    line += " [";
    line += finding.Class;
    line += ']';
    if (finding.Replacement) {
        const std::string &to = *finding.Replacement;
        line += FKind == TRunKind::DryRun ? ": would be " : ": ";
        // An empty replacement reads "removed"; otherwise its text is escaped so it stays on one
        // line, and it is shown in hex as well.
        line += to.empty() ? "removed" : "replaced by \"" + Escaped(to) + "\" (" + HexBytes(to) + ')';
    }
    if (!finding.Left.empty())
        line += ": left, " + finding.Left + "; --encoding=utf-8 fixes characters";
    PrintLine(line);
}

std::string TTextReport::Marked(std::uint64_t count, const char *noun) const
{
    const std::string unit = std::string("marked ") + noun;
    return count == 0 ? "no " + unit + 's' : std::to_string(count) + ' ' + unit + (count == 1 ? "" : "s");
}

std::string TTextReport::Counts(const TFileSummary &summary, const char *unit) const
{
    switch (FKind) {
    case TRunKind::Check:
        return Marked(summary.Marked, unit);
    case TRunKind::Fix:
        // Fix and DryRun count what the result still holds (Left), not what was found.
        return std::to_string(summary.Replaced) + " replaced, " + Marked(summary.Left, unit) + " left";
    case TRunKind::DryRun:
        return std::to_string(summary.Replaced) + " to replace, " + Marked(summary.Left, unit) + " would be left";
    }
    return {};
}

void TTextReport::EndFile(const std::string &file, const TFileSummary &summary)
{
    // A file that failed gets no summary line.
    if (!summary.Error.empty())
        return;
    std::string line = QuotedName(file) + ": " + Counts(summary, FUnit);
    // The count of listed findings is added only when some marked units were not printed.
    if (summary.Listed < summary.Marked)
        line += " (" + std::to_string(summary.Listed) + " listed)";
    PrintLine(line);
    // A weak guess is left to JSON, which gives its confidence: in a log
    // it would read as a finding about a file that is mostly fine.
    if (summary.Detected.Known() && summary.Detected.Sure())
        PrintLine(QuotedName(file) + ": " + DetectedText(summary.Detected));
}

void TTextReport::Total(const TFileSummary &all, std::uint64_t files, std::uint64_t filesMarked,
                        std::uint64_t filesFailed)
{
    std::string line = "total: " + Counts(all, FTotalUnit ? FTotalUnit : FUnit) + " in ";
    line += std::to_string(filesMarked) + " of " + Plural(files, "file");
    if (filesFailed > 0)
        line += "; " + std::to_string(filesFailed) + " could not be " + (FKind == TRunKind::Fix ? "fixed" : "read");
    PrintLine(line);
}
