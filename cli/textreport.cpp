#include "textreport.h"

#include "options.h"

#include <cinttypes>

namespace {

std::string Plural(std::uint64_t count, const char *word)
{
    return std::to_string(count) + ' ' + word + (count == 1 ? "" : "s");
}

void PrintLine(const std::string &line)
{
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
}

} // namespace

TTextReport::TTextReport(TEncoding encoding, TRunKind kind)
    : FUnit(encoding == TEncoding::Utf8 ? "character" : "byte"), FKind(kind)
{
}

void TTextReport::Finding(const std::string &file, const TFinding &finding)
{
    char position[96];
    std::snprintf(position, sizeof position, ":%" PRIu64 ":%" PRIu64 ": offset 0x%" PRIX64 ": ", finding.Line,
                  finding.Column, finding.Offset);
    std::string line = DisplayName(file) + position + finding.Name + " (" + HexBytes(finding.Bytes) + ')';
    if (finding.Replacement) {
        const std::string &to = *finding.Replacement;
        line += FKind == TRunKind::DryRun ? ": would be " : ": ";
        line += to.empty() ? "removed" : "replaced by \"" + to + "\" (" + HexBytes(to) + ')';
    }
    PrintLine(line);
}

std::string TTextReport::Marked(std::uint64_t count) const
{
    const std::string unit = std::string("marked ") + FUnit;
    return count == 0 ? "no " + unit + 's' : std::to_string(count) + ' ' + unit + (count == 1 ? "" : "s");
}

std::string TTextReport::Counts(const TFileSummary &summary) const
{
    switch (FKind) {
    case TRunKind::Check:
        return Marked(summary.Marked);
    case TRunKind::Fix:
        return std::to_string(summary.Replaced) + " replaced, " + Marked(summary.Left) + " left";
    case TRunKind::DryRun:
        return std::to_string(summary.Replaced) + " to replace, " + Marked(summary.Left) + " would be left";
    }
    return {};
}

void TTextReport::EndFile(const std::string &file, const TFileSummary &summary)
{
    if (!summary.Error.empty())
        return;
    std::string line = DisplayName(file) + ": " + Counts(summary);
    if (summary.Listed < summary.Marked)
        line += " (" + std::to_string(summary.Listed) + " listed)";
    PrintLine(line);
}

void TTextReport::Total(const TFileSummary &all, std::uint64_t files, std::uint64_t filesMarked,
                        std::uint64_t filesFailed)
{
    std::string line = "total: " + Counts(all) + " in ";
    line += std::to_string(filesMarked) + " of " + Plural(files, "file");
    if (filesFailed > 0)
        line += "; " + std::to_string(filesFailed) + " could not be " + (FKind == TRunKind::Fix ? "fixed" : "read");
    PrintLine(line);
}
