#include "checkfile.h"

#include "blockreader.h"
#include "checkrules.h"
#include "markscanner.h"

TFileSummary CheckFile(const std::string &file, TEncoding encoding, const TCheckRules &rules, TListing listing)
{
    TBlockReader reader;
    if (!(listing.Walked ? reader.OpenWalked(file) : reader.Open(file))
        || (!reader.First() && !reader.Error().empty())) {
        listing.Report.FileError(file, reader.Error());
        TFileSummary failed;
        failed.Error = reader.Error();
        return failed;
    }
    if (listing.SkipBinary && reader.LooksBinary()) {
        TFileSummary skipped;
        skipped.Skipped = true;
        return skipped;
    }
    return CheckOpened(file, reader, encoding, rules, listing);
}

TFileSummary CheckOpened(const std::string &file, TBlockReader &reader, TEncoding encoding,
                         const TCheckRules &rules, TListing listing)
{
    // Judged on the first block: a file that is not UTF-8 is mostly so
    // from its first letters outside ASCII. It also names the bytes.
    // (A report that prints nothing needs no guess.)
    const TEncodingGuess detected = listing.Report.ListsFindings()
                                        ? GuessEncoding({TByteSpan{reader.Data(), reader.Size()}, TByteSpan{}})
                                        : TEncodingGuess{};
    const TMarkScanner scanner(TMarkScanner::EncodingFor(encoding, reader), rules, detected);
    listing.EndOfLine = rules.EndOfLine;
    listing.Report.BeginFile(file, scanner.Encoding());
    TFindingWalk walk(file, scanner, listing, listing.Report.WantsReplacements());
    scanner.ForEachBlock(reader, [&](const TBlock &block) {
        walk.Block(block);
        return !walk.Settled();
    });
    walk.Finish();
    TFileSummary &summary = walk.Summary();
    summary.Left = summary.Marked;
    summary.Error = reader.Error();
    summary.Detected = detected;
    listing.Report.EndFile(file, summary);
    return summary;
}
