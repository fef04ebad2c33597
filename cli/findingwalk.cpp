/*
 * Walks a file's blocks in order. For each marked unit the scanner reports, it decides whether an
 * inline allowance holds it, whether it lies on a --diff line, and whether it is listed or only
 * counted. Wrong-style line ends are merged in before the units they precede. Allowances close as
 * the walk passes them, and Finish must follow the last block. SeparateUnits tells the fix which
 * units to keep or replace on their own.
 */
#include "findingwalk.h"

#include <limits>

TFindingWalk::TFindingWalk(const std::string &file, const TMarkScanner &scanner, TListing listing,
                           bool withSubstitutions)
    : FFile(file), FScanner(scanner), FListing(listing), FWithSubstitutions(withSubstitutions),
      FPosition(scanner.CountsCharacters())
{
}

std::uint64_t TFindingWalk::Block(const TBlock &block)
{
    std::uint64_t substitutable = 0;
    std::size_t from = block.Begin;
    FSeparateUnits.clear();
    FindForeignLineEnds(block, FListing.EndOfLine, FLineEnds);
    // A block without findings, most of a clean file's, needs only the
    // allowances that may reach past it: searching all of it for them would
    // take as long as its scan. With Strict, every allowance is wanted.
    if (!FListing.Strict && FLineEnds.empty() && FScanner.NextMarked(block, from).Length == 0) {
        FAllowances.ScanLastLines(block);
        Passed(block);
        return 0;
    }
    FAllowances.Scan(block);
    std::size_t lineEnd = 0;
    // The line ends before the offset, in their place among the units.
    const auto passLineEnds = [&](std::size_t upTo) {
        for (; lineEnd < FLineEnds.size() && FLineEnds[lineEnd].Start < upTo; ++lineEnd)
            if (LineEnd(block, FLineEnds[lineEnd]))
                ++substitutable;
    };
    // Units are visited one at a time only while some per-unit work remains: substitutions,
    // listing, --diff lines, allowances or line ends. Otherwise the rest are counted in bulk
    // below.
    while (FWithSubstitutions || Listing() || FListing.Lines || FAllowances.Active() || !FLineEnds.empty()) {
        const TMarkUnit unit = FScanner.NextMarked(block, from);
        if (unit.Length == 0)
            break;
        passLineEnds(unit.Start);
        // A line end marked as a unit is that unit's.
        if (lineEnd < FLineEnds.size() && FLineEnds[lineEnd].Start == unit.Start)
            ++lineEnd;
        if (FAllowances.Active()) {
            PassAllowances(block, block.Offset + unit.Start);
            // An allowed unit is neither counted nor listed. It is recorded with a null
            // replacement so that a fix keeps its bytes.
            if (FAllowances.Allows(block.Offset + unit.Start, unit.Value, FScanner.ClassName(unit))) {
                FSeparateUnits.push_back({unit.Start, unit.Start + unit.Length, nullptr});
                from = unit.Start + unit.Length;
                continue;
            }
        }
        // A unit off the --diff lines is skipped, but the position still steps over it, so later
        // lines are counted correctly.
        if (!OnListedLine(block, unit)) {
            const std::size_t end = unit.Start + unit.Length;
            FPosition.StepOver(block.Data + unit.Start, unit.Length, end < block.Size ? block.Data[end] : -1);
            from = end;
            continue;
        }
        ++FSummary.Marked;
        const std::string *replacement = FWithSubstitutions ? FScanner.Substitution(unit) : nullptr;
        // A non-empty reason withdraws the substitution, so the unit counts as not replaced and
        // the reason goes with its listing.
        std::string left = replacement ? FScanner.LeftReason(block, unit) : std::string();
        if (!left.empty())
            replacement = nullptr;
        substitutable += replacement ? 1 : 0;
        if (Listing())
            List(block, unit, replacement, std::move(left));
        from = unit.Start + unit.Length;
    }
    passLineEnds(block.Cut);
    // Past the listed ones, the units are only counted, in one pass.
    if (!FWithSubstitutions && !Listing() && !FListing.Lines && !FAllowances.Active() && FLineEnds.empty())
        FSummary.Marked += FScanner.CountMarked(block, from);
    Passed(block);
    return substitutable;
}

void TFindingWalk::Passed(const TBlock &block)
{
    PassAllowances(block, block.Offset + block.Cut);
    // The position only has to reach the cut when lines or columns can still be reported.
    if (Listing() || FListing.Lines || FListing.Strict)
        FPosition.AdvanceTo(block.Data, block.Offset, block.Offset + block.Cut,
                            block.Cut < block.Size ? block.Data[block.Cut] : -1);
}

bool TFindingWalk::OnListedLine(const TBlock &block, const TMarkUnit &unit)
{
    if (!FListing.Lines)
        return true;
    FPosition.AdvanceTo(block.Data, block.Offset, block.Offset + unit.Start, block.Data[unit.Start]);
    return FListing.Lines->Contains(FPosition.Line());
}

bool TFindingWalk::Listing() const
{
    // With MaxPerFile 3, for example, the fourth marked unit is counted but not listed.
    return FListing.Report.ListsFindings() && (!FListing.MaxPerFile || FSummary.Listed < *FListing.MaxPerFile);
}

void TFindingWalk::List(const TBlock &block, const TMarkUnit &unit, const std::string *replacement,
                        std::string left)
{
    const std::uint8_t *data = block.Data;
    const std::size_t size = block.Size;
    const std::uint64_t offset = block.Offset;
    const std::size_t end = unit.Start + unit.Length;
    // The position is moved to the unit before line and column are read, then stepped past it, so
    // the next AdvanceTo starts after the unit.
    FPosition.AdvanceTo(data, offset, offset + unit.Start, data[unit.Start]);
    TFinding finding;
    finding.Line = FPosition.Line();
    finding.Column = FPosition.Column();
    finding.Offset = offset + unit.Start;
    finding.Name = FScanner.Name(unit);
    finding.Class = FScanner.ClassName(unit);
    finding.Bytes = {reinterpret_cast<const char *>(data + unit.Start), unit.Length};
    finding.Replacement = replacement;
    finding.Left = std::move(left);
    FListing.Report.Finding(FFile, finding);
    ++FSummary.Listed;
    FPosition.StepOver(data + unit.Start, unit.Length, end < size ? data[end] : -1);
}

void TFindingWalk::PassAllowances(const TBlock &block, std::uint64_t offset)
{
    if (FListing.Strict) {
        for (TInlineAllowance &allowance : FAllowances.Open())
            if (allowance.Line == 0 && allowance.Marker < offset && allowance.Marker >= block.Offset) {
                FPosition.AdvanceTo(block.Data, block.Offset, allowance.Marker, block.Data[allowance.Marker - block.Offset]);
                allowance.Line = FPosition.Line();
                allowance.Column = FPosition.Column();
            }
    }
    for (const TInlineAllowance &allowance : FAllowances.TakeEnded(offset))
        ListUnused(allowance);
}

void TFindingWalk::Finish()
{
    // The largest offset ends every allowance still open.
    for (const TInlineAllowance &allowance : FAllowances.TakeEnded(std::numeric_limits<std::uint64_t>::max()))
        ListUnused(allowance);
}

void TFindingWalk::ListUnused(const TInlineAllowance &allowance)
{
    if (!FListing.Strict || allowance.Used)
        return;
    ++FSummary.Marked;
    if (!Listing())
        return;
    TFinding finding;
    finding.Line = allowance.Line;
    finding.Column = allowance.Column;
    finding.Offset = allowance.Marker;
    finding.Name = "\"" + allowance.Text + "\" allows nothing here";
    finding.Class = "allowance";
    FListing.Report.Finding(FFile, finding);
    ++FSummary.Listed;
}

bool TFindingWalk::LineEnd(const TBlock &block, const TLineEndFinding &lineEnd)
{
    FPosition.AdvanceTo(block.Data, block.Offset, block.Offset + lineEnd.ShownStart, block.Data[lineEnd.ShownStart]);
    // A line end off the --diff lines is neither counted nor replaced.
    if (FListing.Lines && !FListing.Lines->Contains(FPosition.Line()))
        return false;
    ++FSummary.Marked;
    if (FWithSubstitutions)
        FSeparateUnits.push_back({lineEnd.Start, lineEnd.Start + 1, lineEnd.Replacement});
    if (Listing()) {
        TFinding finding;
        finding.Line = FPosition.Line();
        finding.Column = FPosition.Column();
        finding.Offset = block.Offset + lineEnd.ShownStart;
        finding.Name = lineEnd.Name;
        finding.Class = "lineends";
        finding.Bytes = {reinterpret_cast<const char *>(block.Data + lineEnd.ShownStart), lineEnd.ShownLength};
        finding.Replacement = FWithSubstitutions ? lineEnd.ShownReplacement : nullptr;
        FListing.Report.Finding(FFile, finding);
        ++FSummary.Listed;
    }
    return FWithSubstitutions;
}
