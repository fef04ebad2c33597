/*
 * Searches the document's two pieces for a byte pattern, forward, backward, or counting matches
 * that do not overlap. Each slice of start positions is turned by RegionsFor into up to three
 * contiguous regions: the first piece, a copy of the bytes around the join, and the second piece.
 * FirstContiguous or LastContiguous then searches each region in place, either exactly through
 * FindBytes or, ignoring ASCII case, by scanning for both cases of the pattern's first byte.
 * Between slices a progress callback gets the distance covered and may stop the search, which is
 * reported as Stopped. CountMatches repeats FindForward from just past each match.
 */
#include "bytefinder.h"

#include "bytesearch.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Folds only 'A' to 'Z' to lower case; every other byte, including those from 0x80 up, is returned
// unchanged.
std::uint8_t Fold(std::uint8_t b)
{
    return b >= 'A' && b <= 'Z' ? std::uint8_t(b + ('a' - 'A')) : b;
}

// True when any byte is an ASCII letter of either case; "12-34", for example, has none.
bool HasLetter(const std::string &bytes)
{
    return std::any_of(bytes.begin(), bytes.end(), [](char c) { return Fold(std::uint8_t(c)) != std::uint8_t(c) ||
                                                                       (c >= 'a' && c <= 'z'); });
}

// Reads b.size() bytes from a, so the caller must guarantee that they exist; FirstContiguous only
// calls it at starts up to lastStart.
bool EqualFolded(const std::uint8_t *a, const std::string &b)
{
    for (std::size_t i = 0; i < b.size(); ++i)
        if (Fold(a[i]) != Fold(std::uint8_t(b[i])))
            return false;
    return true;
}

// The first match that lies wholly in data[0, length); -1 if none.
std::ptrdiff_t FirstContiguous(const std::uint8_t *data, std::size_t length, const TFindPattern &pattern)
{
    const std::string &p = pattern.Bytes;
    if (length < p.size())
        return -1;
    // Folding cannot change the outcome when case is not ignored or the pattern holds no letter,
    // so an exact search is enough.
    if (!pattern.IgnoreCase || !HasLetter(p)) {
        return FindBytes(data, length, p);
    }
    // Either case of the first byte starts a candidate; memchr finds each.
    const std::uint8_t lower = Fold(std::uint8_t(p[0]));
    // For the pattern "xY", lower is 'x' and upper is 'X'; for a first byte that is not a letter,
    // both are the same byte.
    const std::uint8_t upper = lower >= 'a' && lower <= 'z' ? std::uint8_t(lower - ('a' - 'A')) : lower;
    // This is the last start at which the whole pattern fits: with length 10 and a 3-byte pattern
    // it is 7, and memchr scans only [from, 7].
    const std::size_t lastStart = length - p.size();
    const auto next = [&](std::uint8_t b, std::size_t from) -> std::size_t {
        if (from > lastStart)
            return length;
        const void *at = std::memchr(data + from, b, lastStart + 1 - from);
        return at ? std::size_t(static_cast<const std::uint8_t *>(at) - data) : length;
    };
    std::size_t nextLower = next(lower, 0);
    // When the first byte has no second case, the upper cursor is parked at length, so only the
    // lower cursor drives the loop.
    std::size_t nextUpper = lower == upper ? length : next(upper, 0);
    while (true) {
        // Takes the earlier of the two candidates; when both cursors are at length, no match
        // remains. Only the cursor or cursors that were at this candidate advance.
        const std::size_t at = std::min(nextLower, nextUpper);
        if (at >= length)
            return -1;
        if (EqualFolded(data + at, p))
            return std::ptrdiff_t(at);
        if (at == nextLower)
            nextLower = next(lower, at + 1);
        if (at == nextUpper)
            nextUpper = next(upper, at + 1);
    }
}

// Repeats FirstContiguous from one past each hit and keeps the last one, so overlapping matches
// are seen: "aa" in "aaa" hits at 0 and then at 1, and 1 is returned.
std::ptrdiff_t LastContiguous(const std::uint8_t *data, std::size_t length, const TFindPattern &pattern)
{
    std::ptrdiff_t last = -1;
    std::size_t from = 0;
    while (true) {
        const std::ptrdiff_t found = FirstContiguous(data + from, length - from, pattern);
        if (found < 0)
            return last;
        last = std::ptrdiff_t(from) + found;
        from = std::size_t(last) + 1;
    }
}

// A stretch of the document that lies in one place: bytes [Start, Start +
// Length) at Data.
struct TRegion {
    // Data points at the byte whose document position is Start.
    const std::uint8_t *Data;
    std::size_t Start;
    std::size_t Length;
};

// The regions, in document order, that hold every match starting in
// [lo, hi): the part in the first piece, a small copy of the bytes around
// the join (for matches that cross it), the part in the second piece.
std::vector<TRegion> RegionsFor(const TDocumentSpans &spans, std::size_t lo, std::size_t hi, std::size_t m,
                                std::vector<std::uint8_t> &joinCopy)
{
    std::vector<TRegion> regions;
    const std::size_t size = TotalSize(spans);
    // A match starting at hi - 1 ends at hi + m - 2, so the regions stop at hi + m - 1 or at the
    // end of the document.
    const std::size_t end = std::min(hi + m - 1, size);
    if (lo >= end)
        return regions;
    // The join is where the first piece ends; only spans[0] and spans[1] are read.
    const std::size_t join = spans[0].Size;
    if (lo < join)
        regions.push_back({spans[0].Data + lo, lo, std::min(end, join) - lo});
    if (m > 1 && lo < join && end > join) {
        // With join 10, m 4, lo 0 and end 20, the copy holds [7, 13), which covers the crossing
        // matches that start at 7, 8 and 9.
        const std::size_t from = std::max(lo, join - std::min(join, m - 1));
        const std::size_t to = std::min(end, join + m - 1);
        joinCopy.resize(to - from);
        for (std::size_t i = from; i < to; ++i)
            joinCopy[i - from] = ByteAt(spans, i);
        regions.push_back({joinCopy.data(), from, to - from});
    }
    if (end > join) {
        const std::size_t from = std::max(lo, join);
        regions.push_back({spans[1].Data + (from - join), from, end - from});
    }
    return regions;
}

} // namespace

TFindResult FindForward(const TDocumentSpans &spans, std::size_t from, const TFindPattern &pattern,
                        const TFindProgress &progress)
{
    const std::size_t size = TotalSize(spans);
    const std::size_t m = pattern.Bytes.size();
    // An empty pattern, or one longer than the document, gives Pos -1 and not Stopped.
    if (m == 0 || m > size)
        return {};
    std::vector<std::uint8_t> joinCopy;
    for (std::size_t lo = from; lo + m <= size;) {
        // Here hi is one past the last start position that fits, at most kFindSlice beyond lo.
        const std::size_t hi = std::min(lo + kFindSlice, size - m + 1);
        // Regions come in document order, so the first hit is the earliest. joinCopy is reused,
        // and a region's data stays valid only until the next call to RegionsFor.
        for (const TRegion &region : RegionsFor(spans, lo, hi, m, joinCopy)) {
            const std::ptrdiff_t found = FirstContiguous(region.Data, region.Length, pattern);
            if (found >= 0)
                return {std::ptrdiff_t(region.Start) + found, false};
        }
        lo = hi;
        // Progress is reported only when another slice remains, with the bytes of start positions
        // passed since from.
        if (lo + m <= size && progress && !progress(lo - from))
            return {-1, true};
    }
    return {};
}

TFindResult FindBackward(const TDocumentSpans &spans, std::size_t before, const TFindPattern &pattern,
                         const TFindProgress &progress)
{
    const std::size_t size = TotalSize(spans);
    const std::size_t m = pattern.Bytes.size();
    if (m == 0 || m > size)
        return {};
    std::vector<std::uint8_t> joinCopy;
    // Only starts before `before` count; a `before` past the end is clamped, so the last candidate
    // is at size - m.
    std::size_t hi = std::min(before, size - m + 1);
    while (hi > 0) {
        const std::size_t lo = hi - std::min(hi, kFindSlice);
        const std::vector<TRegion> regions = RegionsFor(spans, lo, hi, m, joinCopy);
        // Searching the last region first means the first hit found is the latest match.
        for (auto region = regions.rbegin(); region != regions.rend(); ++region) {
            const std::ptrdiff_t found = LastContiguous(region->Data, region->Length, pattern);
            if (found >= 0)
                return {std::ptrdiff_t(region->Start) + found, false};
        }
        hi = lo;
        if (hi > 0 && progress && !progress(before - hi))
            return {-1, true};
    }
    return {};
}

TFindCount CountMatches(const TDocumentSpans &spans, const TFindPattern &pattern, std::size_t limit,
                        const TFindProgress &progress)
{
    TFindCount result;
    std::size_t from = 0;
    // A limit of 0 returns a count of 0 without searching.
    while (result.Count < limit) {
        // The count's own progress: from the start, not from the last match.
        const std::size_t base = from;
        const TFindResult found =
            FindForward(spans, from, pattern, progress ? TFindProgress([&](std::size_t n) { return progress(base + n); })
                                                       : TFindProgress());
        if (found.Stopped) {
            result.Stopped = true;
            break;
        }
        if (found.Pos < 0)
            break;
        ++result.Count;
        // The next search starts just past this match, so "aa" in "aaaa" counts 2.
        from = std::size_t(found.Pos) + pattern.Bytes.size();
    }
    return result;
}
