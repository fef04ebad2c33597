#include "fixfile.h"

#include "blockreader.h"
#include "filenames.h"
#include "markscanner.h"
#include "fixedoutput.h"

#include <algorithm>
#include <new>

namespace {

// The most bytes of result one slice of a block may make, and the fewest
// bytes of a block a slice takes.
constexpr std::size_t kResultBound = std::size_t(16) << 20;
constexpr std::size_t kSliceMinimum = 8;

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
        const std::uint64_t withSubstitution = FWalk.Block(data, size, cut, offset);
        if (withSubstitution == 0) {
            summary.Left += summary.Marked - marked;
            if (!FDryRun)
                FOutput.Keep(data, cut);
            FProduced += cut;
            return;
        }
        // The block is fixed in slices whose result stays within a bound,
        // however long the texts put in: each slice ends as a block does
        // (Cut, FixCut), so that the slices join as the blocks do.
        const std::size_t sliceLimit =
            std::max(kSliceMinimum, kResultBound / std::max<std::size_t>(FScanner.LongestSubstitution(), 1));
        std::uint64_t replaced = 0;
        for (std::size_t from = 0; from < cut;) {
            const std::size_t end = SliceEnd(data + from, cut - from, sliceLimit);
            replaced += FixSlice(data + from, end, offset + from);
            from += end;
        }
        FLeftOut += withSubstitution - replaced;
    }

    void Commit(const TFileIdentity &read) { FOutput.Commit(read); }

    bool Written() const { return FOutput.Open(); }
    TFileSummary &Summary() { return FWalk.Summary(); }
    // Removals left out because they would have made a character of the
    // invalid bytes around them.
    std::uint64_t LeftOut() const { return FLeftOut; }

private:
    // Where a slice of the size bytes at data ends: the whole when it fits
    // in limit, else a cut that ends as a block does, a longer one when
    // that would leave nothing.
    std::size_t SliceEnd(const std::uint8_t *data, std::size_t size, std::size_t limit) const
    {
        for (std::size_t length = limit; length < size; length *= 2) {
            const std::size_t end = FScanner.FixCut(data, FScanner.Cut(data, length, false));
            if (end > 0)
                return end;
        }
        return size;
    }

    // Fixes the size bytes at data, which start at offset in the file, and
    // writes the result; returns the number of units replaced.
    std::uint64_t FixSlice(const std::uint8_t *data, std::size_t size, std::uint64_t offset)
    {
        TFixAllResult fixed = FScanner.FixAll(data, size, offset == 0, std::move(FFixed));
        FFixed = std::move(fixed.Bytes);
        TFileSummary &summary = FWalk.Summary();
        summary.Replaced += fixed.Count;
        summary.Left += FScanner.CountMarked(FFixed.Data(), 0, FFixed.Size(), FProduced == 0);
        if (!FDryRun)
            FOutput.Replace(offset, FFixed.Data(), FFixed.Size());
        FProduced += FFixed.Size();
        return fixed.Count;
    }

    const TMarkScanner &FScanner;
    bool FDryRun;
    TFindingWalk FWalk;
    TFixedOutput FOutput;
    std::uint64_t FProduced = 0; // bytes of the result so far
    TByteBuffer FFixed;          // the last block fixed, its memory reused
    std::uint64_t FLeftOut = 0;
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
    // A FIFO or a device would lose what is read from it, and cannot be
    // replaced by a fixed copy: refused before a byte is read.
    if (!reader.Open(file, true))
        return Failed(listing.Report, file, reader.Error());
    listing.Report.BeginFile(file);
    TFixRun run(file, FileNameFromNative(QByteArray::fromStdString(file)), scanner, kind, listing, reader.Handle());
    try {
        std::size_t keep = 0;
        while (reader.Next(keep)) {
            keep = scanner.Cut(reader.Data(), reader.Size(), reader.AtEnd());
            if (!reader.AtEnd())
                keep = scanner.FixCut(reader.Data(), keep);
            run.Block(reader.Data(), reader.Size(), keep, reader.Offset());
        }
        if (run.LeftOut() > 0)
            run.Summary().Note = std::to_string(run.LeftOut())
                                 + " removal(s) left out: each would have joined the invalid bytes around it "
                                   "into a character";
        run.Summary().Error = reader.Error();
        // A file read only in part, or changed by another program while it
        // was read, is left as it was: its fix would lose that program's bytes.
        if (run.Summary().Error.empty() && !reader.ReadUnchanged())
            run.Summary().Error = "another program changed it while it was read; it was left as it is";
        if (run.Summary().Error.empty()) {
            run.Commit(reader.Identity());
            // The fixed copy takes the place of this name only.
            if (run.Written() && reader.Identity().Links > 1)
                run.Summary().Note += std::string(run.Summary().Note.empty() ? "" : "; ") + "it has " + std::to_string(reader.Identity().Links)
                                     + " hard links; only this name has the fixed contents, the other links "
                                       "keep the old ones";
        }
    } catch (const std::exception &error) {
        run.Summary().Error = dynamic_cast<const std::bad_alloc *>(&error) ? "out of memory" : error.what();
    }
    // The counts tell what the file holds now.
    TFileSummary &summary = run.Summary();
    if (!summary.Error.empty() && kind == TRunKind::Fix) {
        summary.Replaced = 0;
        summary.Left = summary.Marked;
    }
    listing.Report.EndFile(file, run.Summary());
    return run.Summary();
}
