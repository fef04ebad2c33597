#include "checkfile.h"

#include "blockreader.h"
#include "checkrules.h"
#include "markscanner.h"

#include <atomic>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// A file this large is checked in two halves at once when only whether it
// has a finding matters (-q): each half's reading and scanning on a
// processor of its own.
constexpr std::uint64_t HalvesFrom = std::uint64_t(64) << 20;

// Where the second half's own units begin: after the second LF from the
// middle on. An allowance holds its line and the next, so none written
// before that reaches past it, unless it is on the line just before, which
// is then looked at; 0 (no halves) when it holds one, or when there are no
// such line ends near the middle.
std::uint64_t SecondHalf(int handle, std::uint64_t size)
{
    const std::uint64_t middle = size / 2;
    std::string window(std::size_t(1) << 16, '\0');
    const ssize_t got = pread(handle, window.data(), window.size(), off_t(middle));
    if (got <= 0)
        return 0;
    window.resize(std::size_t(got));
    const std::size_t first = window.find('\n');
    const std::size_t second = first == std::string::npos ? first : window.find('\n', first + 1);
    if (second == std::string::npos || window.find("sorvane-allow", first + 1) < second)
        return 0;
    return middle + second + 1;
}

// Where the second half of the file starts when it is checked in halves
// (see SecondHalf); 0 when it is checked whole. Halves are for a run that
// asks only whether the file has a finding, with nothing that depends on
// what comes before a place in it but the engine's own context: no lines
// of a diff, no unused allowances, no line ends to judge.
std::uint64_t HalvesAt(const TBlockReader &reader, const TCheckRules &rules, const TListing &listing)
{
    struct stat st {};
    if (!listing.FirstFindingSettles || listing.Report.ListsFindings() || listing.Lines || listing.Strict
        || rules.EndOfLine != TLineEndStyle::None || !reader.Regular() || reader.AtEnd()
        || std::thread::hardware_concurrency() < 2 || fstat(reader.Handle(), &st) != 0 || !S_ISREG(st.st_mode)
        || std::uint64_t(st.st_size) < HalvesFrom)
        return 0;
    return SecondHalf(reader.Handle(), std::uint64_t(st.st_size));
}

} // namespace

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
    const std::uint64_t half = HalvesAt(reader, rules, listing);
    std::string halfError;
    if (half > 0) {
        // The second half on a thread, through the same open file; a
        // finding in either half settles both.
        std::atomic<bool> settled = false;
        TFileSummary second;
        std::jthread other([&] {
            const std::uint64_t from = TMarkScanner::ContextStart(half);
            TBlockReader part;
            part.OpenPart(reader.Handle(), from);
            part.First();
            const TMarkScanner partScanner(scanner.Encoding(), rules, detected);
            TFindingWalk partWalk(file, partScanner, listing, false);
            partScanner.ForEachBlock(part, [&](const TBlock &block) {
                partWalk.Block(block);
                settled = settled || partWalk.Settled();
                return !settled;
            }, TBlockPurpose::Check, std::size_t(half - from));
            second = partWalk.Summary();
            halfError = part.Error();
        });
        reader.StopAt(half + TMarkScanner::ContextBytes());
        scanner.ForEachBlock(reader, [&](const TBlock &block) {
            walk.Block(block);
            settled = settled || walk.Settled();
            return !settled;
        }, TBlockPurpose::Check, 0, half);
        other.join();
        walk.Summary().Marked += second.Marked;
    } else {
        scanner.ForEachBlock(reader, [&](const TBlock &block) {
            walk.Block(block);
            return !walk.Settled();
        });
    }
    walk.Finish();
    TFileSummary &summary = walk.Summary();
    summary.Left = summary.Marked;
    summary.Error = reader.Error().empty() ? halfError : reader.Error();
    summary.Detected = detected;
    listing.Report.EndFile(file, summary);
    return summary;
}
