#include "checkfile.h"

#include "blockreader.h"
#include "lineposition.h"
#include "markscanner.h"

namespace {

// Walks the marked units of a file's blocks and lists the first ones.
class TCheckWalk {
public:
    TCheckWalk(const std::string &file, const TMarkScanner &scanner, TListing listing)
        : FFile(file), FScanner(scanner), FListing(listing), FPosition(scanner.CountsCharacters())
    {
    }

    // Takes in the units of data[0, cut); data starts at offset in the file.
    void Block(const std::uint8_t *data, std::size_t size, std::size_t cut, std::uint64_t offset)
    {
        TMarkedUnit unit;
        std::size_t from = 0;
        while (FScanner.NextMarked(data, from, cut, unit)) {
            ++FSummary.Marked;
            if (Listing())
                List(data, size, offset, unit);
            from = unit.Start + unit.Length;
        }
        // Lines are counted only while findings are still to be listed.
        if (Listing())
            FPosition.AdvanceTo(data, offset, offset + cut, cut < size ? data[cut] : -1);
    }

    TFileSummary &Summary() { return FSummary; }

private:
    bool Listing() const
    {
        return FListing.Report.ListsFindings() && (!FListing.MaxPerFile || FSummary.Listed < *FListing.MaxPerFile);
    }

    void List(const std::uint8_t *data, std::size_t size, std::uint64_t offset, const TMarkedUnit &unit)
    {
        const std::size_t end = unit.Start + unit.Length;
        FPosition.AdvanceTo(data, offset, offset + unit.Start, data[unit.Start]);
        TFinding finding;
        finding.Line = FPosition.Line();
        finding.Column = FPosition.Column();
        finding.Offset = offset + unit.Start;
        finding.Name = FScanner.Name(data, unit);
        finding.Bytes = {reinterpret_cast<const char *>(data + unit.Start), unit.Length};
        FListing.Report.Finding(FFile, finding);
        ++FSummary.Listed;
        FPosition.StepOver(data + unit.Start, unit.Length, end < size ? data[end] : -1);
    }

    const std::string &FFile;
    const TMarkScanner &FScanner;
    TListing FListing;
    TLinePosition FPosition;
    TFileSummary FSummary;
};

} // namespace

TFileSummary CheckFile(const std::string &file, const TMarkScanner &scanner, TListing listing)
{
    TBlockReader reader;
    if (!reader.Open(file)) {
        listing.Report.FileError(file, reader.Error());
        TFileSummary failed;
        failed.Error = reader.Error();
        return failed;
    }
    listing.Report.BeginFile(file);
    TCheckWalk walk(file, scanner, listing);
    std::size_t keep = 0;
    while (reader.Next(keep)) {
        keep = scanner.Cut(reader.Data(), reader.Size(), reader.AtEnd());
        walk.Block(reader.Data(), reader.Size(), keep, reader.Offset());
    }
    walk.Summary().Error = reader.Error();
    listing.Report.EndFile(file, walk.Summary());
    return walk.Summary();
}
