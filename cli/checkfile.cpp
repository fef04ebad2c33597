#include "checkfile.h"

#include "blockreader.h"
#include "markscanner.h"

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
    TFindingWalk walk(file, scanner, listing, false);
    std::size_t keep = 0;
    while (reader.Next(keep)) {
        keep = scanner.Cut(reader.Data(), reader.Size(), reader.AtEnd());
        walk.Block(reader.Data(), reader.Size(), keep, reader.Offset());
    }
    TFileSummary &summary = walk.Summary();
    summary.Left = summary.Marked;
    summary.Error = reader.Error();
    listing.Report.EndFile(file, summary);
    return summary;
}
