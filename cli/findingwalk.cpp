#include "findingwalk.h"

TFindingWalk::TFindingWalk(const std::string &file, const TMarkScanner &scanner, TListing listing,
                           bool withSubstitutions)
    : FFile(file), FScanner(scanner), FListing(listing), FWithSubstitutions(withSubstitutions),
      FPosition(scanner.CountsCharacters())
{
}

std::uint64_t TFindingWalk::Block(const std::uint8_t *data, std::size_t size, std::size_t cut,
                                  std::uint64_t offset)
{
    std::uint64_t substitutable = 0;
    std::size_t from = 0;
    while (FWithSubstitutions || Listing()) {
        const TMarkUnit unit = FScanner.NextMarked(data, size, from, cut, offset == 0);
        if (unit.Length == 0)
            break;
        ++FSummary.Marked;
        const std::string *replacement = FWithSubstitutions ? FScanner.Substitution(unit) : nullptr;
        substitutable += replacement ? 1 : 0;
        if (Listing())
            List(data, size, offset, unit, replacement);
        from = unit.Start + unit.Length;
    }
    // Past the listed ones, the units are only counted, in one pass.
    if (!FWithSubstitutions && !Listing())
        FSummary.Marked += FScanner.CountMarked(data, from, cut, offset == 0);
    if (Listing())
        FPosition.AdvanceTo(data, offset, offset + cut, cut < size ? data[cut] : -1);
    return substitutable;
}

bool TFindingWalk::Listing() const
{
    return FListing.Report.ListsFindings() && (!FListing.MaxPerFile || FSummary.Listed < *FListing.MaxPerFile);
}

void TFindingWalk::List(const std::uint8_t *data, std::size_t size, std::uint64_t offset, const TMarkUnit &unit,
                        const std::string *replacement)
{
    const std::size_t end = unit.Start + unit.Length;
    FPosition.AdvanceTo(data, offset, offset + unit.Start, data[unit.Start]);
    TFinding finding;
    finding.Line = FPosition.Line();
    finding.Column = FPosition.Column();
    finding.Offset = offset + unit.Start;
    finding.Name = FScanner.Name(unit);
    finding.Bytes = {reinterpret_cast<const char *>(data + unit.Start), unit.Length};
    finding.Replacement = replacement;
    FListing.Report.Finding(FFile, finding);
    ++FSummary.Listed;
    FPosition.StepOver(data + unit.Start, unit.Length, end < size ? data[end] : -1);
}
