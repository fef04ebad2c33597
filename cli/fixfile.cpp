#include "fixfile.h"

#include "blockreader.h"
#include "filenames.h"
#include "markscanner.h"
#include "fixedoutput.h"

#include <new>

namespace {

// The blocks of one file fixed in turn: each block with a substitution is
// rebuilt by "Fix all", the others pass unchanged.
class TFixRun {
public:
    TFixRun(const std::string &file, const QString &fileName, const TMarkScanner &scanner, TRunKind kind,
            TListing listing, int source)
        : FScanner(scanner), FDryRun(kind == TRunKind::DryRun), FWalk(file, scanner, listing, true),
          FOutput(fileName, source)
    {
    }

    void Block(const std::uint8_t *data, std::size_t size, std::size_t cut, std::uint64_t offset)
    {
        TFileSummary &summary = FWalk.Summary();
        const std::uint64_t marked = summary.Marked;
        if (FWalk.Block(data, size, cut, offset) == 0) {
            summary.Left += summary.Marked - marked;
            if (!FDryRun)
                FOutput.Keep(data, cut);
            FProduced += cut;
            return;
        }
        TFixAllResult fixed = FScanner.FixAll(data, cut, offset == 0, std::move(FFixed));
        FFixed = std::move(fixed.Bytes);
        summary.Replaced += fixed.Count;
        summary.Left += FScanner.CountMarked(FFixed.Data(), 0, FFixed.Size(), FProduced == 0);
        if (!FDryRun)
            FOutput.Replace(offset, FFixed.Data(), FFixed.Size());
        FProduced += FFixed.Size();
    }

    void Commit() { FOutput.Commit(); }
    TFileSummary &Summary() { return FWalk.Summary(); }

private:
    const TMarkScanner &FScanner;
    bool FDryRun;
    TFindingWalk FWalk;
    TFixedOutput FOutput;
    std::uint64_t FProduced = 0; // bytes of the result so far
    TByteBuffer FFixed;          // the last block fixed, its memory reused
};

TFileSummary Failed(TReport &report, const std::string &file, const std::string &reason)
{
    report.FileError(file, reason);
    TFileSummary failed;
    failed.Error = reason;
    return failed;
}

} // namespace

TFileSummary FixFile(const std::string &file, const TMarkScanner &scanner, TRunKind kind, TListing listing)
{
    TBlockReader reader;
    if (!reader.Open(file))
        return Failed(listing.Report, file, reader.Error());
    listing.Report.BeginFile(file);
    TFixRun run(file, FileNameFromNative(QByteArray::fromStdString(file)), scanner, kind, listing, reader.Handle());
    try {
        std::size_t keep = 0;
        while (reader.Next(keep)) {
            keep = scanner.Cut(reader.Data(), reader.Size(), reader.AtEnd());
            run.Block(reader.Data(), reader.Size(), keep, reader.Offset());
        }
        run.Summary().Error = reader.Error();
        // A file read only in part is left as it was.
        if (run.Summary().Error.empty())
            run.Commit();
    } catch (const std::exception &error) {
        run.Summary().Error = dynamic_cast<const std::bad_alloc *>(&error) ? "out of memory" : error.what();
    }
    listing.Report.EndFile(file, run.Summary());
    return run.Summary();
}
