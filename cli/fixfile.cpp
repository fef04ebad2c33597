#include "fixfile.h"

#include "blockreader.h"
#include "checkrules.h"
#include "filenames.h"
#include "markedcount.h"
#include "markscanner.h"
#include "fixedoutput.h"

#include <algorithm>
#include <new>

namespace {

// The most bytes of result one piece of a block may make, and the fewest
// bytes of a block a piece takes.
constexpr std::size_t kResultBound = std::size_t(16) << 20;
constexpr std::size_t kPieceMinimum = 8;

// The blocks of one file fixed in turn: each block with a substitution is
// rebuilt by "Fix all", the others pass unchanged.
class TFixRun {
public:
    TFixRun(const std::string &file, const QString &fileName, const TMarkScanner &scanner, TRunKind kind,
            TListing listing, int source)
        : FScanner(scanner), FDryRun(kind == TRunKind::DryRun), FWalk(file, scanner, listing, true),
          FOutput(fileName, source), FLeft(scanner)
    {
    }

    void Block(const TBlock &block)
    {
        const std::size_t own = block.Cut - block.Begin;
        const std::uint64_t withSubstitution = FWalk.Block(block);
        if (withSubstitution == 0) {
            if (!FDryRun)
                FOutput.Keep(block.Data + block.Begin, own);
            FLeft.Add(block.Data + block.Begin, own);
            FAllowedKept += FWalk.SeparateUnits().size();
            return;
        }
        // The block is fixed in pieces whose result stays within a bound,
        // however long the texts put in: each piece ends where a block may
        // end for a fix, so that the pieces join as the blocks do.
        const std::size_t pieceLimit =
            std::max(kPieceMinimum, kResultBound / std::max<std::size_t>(FScanner.LongestSubstitution(), 1));
        std::uint64_t replaced = 0;
        for (std::size_t from = block.Begin; from < block.Cut;) {
            TBlock piece = block;
            piece.Begin = from;
            piece.Cut = FScanner.FixPieceEnd(block, from, pieceLimit);
            replaced += FixAround(piece);
            from = piece.Cut;
        }
        FLeftOut += withSubstitution - replaced;
    }

    // What is marked in the result, counted over the result as a whole: a
    // fix changes the neighbours that the rules judge a unit with.
    // The units that allowances held were kept and are not counted.
    void CountLeft()
    {
        const std::uint64_t left = FLeft.Finish();
        FWalk.Summary().Left = left > FAllowedKept ? left - FAllowedKept : 0;
    }
    void Commit(const TFileIdentity &read) { FOutput.Commit(read); }
    bool Written() const { return FOutput.Open(); }
    TFileSummary &Summary() { return FWalk.Summary(); }
    // Removals left out because they would have made a character of the
    // invalid bytes around them.
    std::uint64_t LeftOut() const { return FLeftOut; }

private:
    // Fixes the piece with "Fix all" but for the units treated apart: those
    // that inline allowances hold stay as they are, line ends of the wrong
    // kind take the file's. Returns the number of units replaced.
    std::uint64_t FixAround(const TBlock &piece)
    {
        std::uint64_t replaced = 0;
        std::size_t from = piece.Begin;
        for (const TSeparateUnit &unit : FWalk.SeparateUnits()) {
            if (unit.End <= from || unit.Start >= piece.Cut)
                continue;
            TBlock before = piece;
            before.Begin = from;
            before.Cut = unit.Start;
            if (before.Cut > before.Begin)
                replaced += FixPiece(before);
            if (unit.Replacement) {
                const auto *bytes = reinterpret_cast<const std::uint8_t *>(unit.Replacement->data());
                if (!FDryRun)
                    FOutput.Replace(piece.Offset + unit.Start, bytes, unit.Replacement->size());
                FLeft.Add(bytes, unit.Replacement->size());
                ++replaced;
                ++FWalk.Summary().Replaced;
            } else {
                if (!FDryRun)
                    FOutput.Keep(piece.Data + unit.Start, unit.End - unit.Start);
                FLeft.Add(piece.Data + unit.Start, unit.End - unit.Start);
                ++FAllowedKept;
            }
            from = unit.End;
        }
        TBlock rest = piece;
        rest.Begin = from;
        if (rest.Cut > rest.Begin)
            replaced += FixPiece(rest);
        return replaced;
    }

    // Fixes the piece's own units and writes the result; returns the number
    // of units replaced.
    std::uint64_t FixPiece(const TBlock &piece)
    {
        TFixAllResult fixed = FScanner.FixAll(piece, std::move(FFixed));
        FFixed = std::move(fixed.Bytes);
        FWalk.Summary().Replaced += fixed.Count;
        if (!FDryRun)
            FOutput.Replace(piece.Offset + piece.Begin, FFixed.Data(), FFixed.Size());
        FLeft.Add(FFixed.Data(), FFixed.Size());
        return fixed.Count;
    }

    const TMarkScanner &FScanner;
    bool FDryRun;
    TFindingWalk FWalk;
    TFixedOutput FOutput;
    TMarkedCount FLeft;
    TByteBuffer FFixed;          // the last piece fixed, its memory reused
    std::uint64_t FLeftOut = 0;
    std::uint64_t FAllowedKept = 0; // units kept for inline allowances
};

TFileSummary Failed(TReport &report, const std::string &file, const std::string &reason)
{
    report.FileError(file, reason);
    TFileSummary failed;
    failed.Error = reason;
    return failed;
}

void AddNote(TFileSummary &summary, const std::string &note)
{
    summary.Note += (summary.Note.empty() ? "" : "; ") + note;
}

} // namespace

TFileSummary FixFile(const std::string &file, TEncoding encoding, const TCheckRules &rules, TRunKind kind,
                     TListing listing)
{
    TBlockReader reader;
    // A FIFO or a device would lose what is read from it, and cannot be
    // replaced by a fixed copy: refused before a byte is read.
    if (!reader.Open(file, true) || (!reader.First() && !reader.Error().empty()))
        return Failed(listing.Report, file, reader.Error());
    if (listing.SkipBinary && reader.LooksBinary()) {
        TFileSummary skipped;
        skipped.Skipped = true;
        return skipped;
    }
    // The encoding the file looks like names its bytes in what is listed.
    const TEncodingGuess detected = listing.Report.ListsFindings()
                                        ? GuessEncoding({TByteSpan{reader.Data(), reader.Size()}, TByteSpan{}})
                                        : TEncodingGuess{};
    const TMarkScanner scanner(TMarkScanner::EncodingFor(encoding, reader), rules, detected);
    listing.EndOfLine = rules.EndOfLine;
    listing.Report.BeginFile(file, scanner.Encoding());
    TFixRun run(file, FileNameFromNative(QByteArray::fromStdString(file)), scanner, kind, listing, reader.Handle());
    TFileSummary &summary = run.Summary();
    try {
        scanner.ForEachBlock(
            reader,
            [&](const TBlock &block) {
                run.Block(block);
                return true;
            },
            TBlockPurpose::Fix);
        run.CountLeft();
        if (run.LeftOut() > 0)
            AddNote(summary, std::to_string(run.LeftOut())
                                 + " removal(s) left out: each would have joined the invalid bytes around it "
                                   "into a character");
        summary.Error = reader.Error();
        // A file read only in part, or changed by another program while it
        // was read, is left as it was: its fix would lose that program's bytes.
        if (summary.Error.empty() && !reader.ReadUnchanged())
            summary.Error = "another program changed it while it was read; it was left as it is";
        if (summary.Error.empty()) {
            run.Commit(reader.Identity());
            // The fixed copy takes the place of this name only.
            if (run.Written() && reader.Identity().Links > 1)
                AddNote(summary, "it has " + std::to_string(reader.Identity().Links)
                                     + " hard links; only this name has the fixed contents, the other links "
                                       "keep the old ones");
        }
    } catch (const std::exception &error) {
        summary.Error = dynamic_cast<const std::bad_alloc *>(&error) ? "out of memory" : error.what();
    }
    // The counts tell what the file holds now.
    if (!summary.Error.empty() && kind == TRunKind::Fix) {
        summary.Replaced = 0;
        summary.Left = summary.Marked;
    }
    listing.Report.EndFile(file, summary);
    return summary;
}
