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

    void Block(const TBlock &block)
    {
        TFileSummary &summary = FWalk.Summary();
        const std::uint64_t marked = summary.Marked;
        const std::size_t own = block.Cut - block.Begin;
        if (FWalk.Block(block) == 0) {
            summary.Left += summary.Marked - marked;
            if (!FDryRun)
                FOutput.Keep(block.Data + block.Begin, own);
            FProduced += own;
            return;
        }
        TFixAllResult fixed = FScanner.FixAll(block, std::move(FFixed));
        FFixed = std::move(fixed.Bytes);
        summary.Replaced += fixed.Count;
        summary.Left += FScanner.CountMarkedIn(FFixed.Data(), FFixed.Size(), FProduced == 0);
        if (!FDryRun)
            FOutput.Replace(block.Offset + block.Begin, FFixed.Data(), FFixed.Size());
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

TFileSummary FixFile(const std::string &file, TEncoding encoding, const TCheckRules &rules, TRunKind kind,
                     TListing listing)
{
    TBlockReader reader;
    if (!reader.Open(file) || (!reader.First() && !reader.Error().empty()))
        return Failed(listing.Report, file, reader.Error());
    const TMarkScanner scanner(TMarkScanner::EncodingFor(encoding, reader), rules);
    listing.Report.BeginFile(file, scanner.Encoding());
    TFixRun run(file, FileNameFromNative(QByteArray::fromStdString(file)), scanner, kind, listing, reader.Handle());
    try {
        scanner.ForEachBlock(reader, [&](const TBlock &block) { run.Block(block); });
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
