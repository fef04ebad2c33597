// A document cut into consecutive blocks of about 64 KiB, with a count kept
// per block (line ends, marked bytes). Building counts every block once; an
// edit recounts only the blocks at the edit, splitting or merging them so
// that their length stays near the target, and leaves the others as they
// are. Blocks store their lengths, not their offsets, so an edit near the
// start shifts nothing.
//
// A block's count may depend on the byte that follows it (a CR at a block's
// end is a line end only when no LF follows), so an edit also recounts the
// block that ends just before it.
//
// A large document can be built in steps (BeginBuild, then BuildMore until
// Complete), so that its counting runs between other work; until then only
// Size() and Complete() may be asked, and an edit starts the build again.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "documentspans.h"

// Block lengths for a run of `size` bytes: as few blocks as keep each one at
// most twice the target, all about the same length; none for an empty run.
std::vector<std::uint32_t> BlockLengths(std::size_t size, std::size_t target);

// TCount: default-constructible with += and -=, so that the index keeps the
// total of all blocks up to date.
template <class TCount>
class TBlockIndex {
public:
    // Counts positions [from, to) of the document.
    using TCounter = std::function<TCount(const TDocumentSpans &, std::size_t from, std::size_t to)>;
    static constexpr std::size_t TargetBlock = 64 * 1024;

    // Where a position lies: the block and the offset of its first byte.
    // The document's size lies in the last block (block 0 when empty).
    struct TPlace {
        std::size_t Block = 0;
        std::size_t Start = 0;
    };

    explicit TBlockIndex(TCounter counter, std::size_t target = TargetBlock)
        : Counter(std::move(counter)), Target(target) {}

    void Clear();
    void Build(const TDocumentSpans &spans);
    // Cuts the document into blocks without counting them.
    void BeginBuild(const TDocumentSpans &spans);
    // Counts the next blocks, at least one, until `bytes` more bytes are
    // counted or the document is; returns the bytes counted so far.
    std::size_t BuildMore(const TDocumentSpans &spans, std::size_t bytes);
    bool Complete() const { return Counts.size() == Lengths.size(); }
    std::size_t BuiltBytes() const { return Built; }
    // Bytes [pos, pos + oldCount) were replaced by newCount bytes; spans is
    // the document after the edit.
    void Edit(const TDocumentSpans &spans, std::size_t pos, std::size_t oldCount, std::size_t newCount);

    std::size_t Size() const { return DocumentSize; }
    const TCount &Total() const { return Sum; }
    std::size_t BlockCount() const { return Lengths.size(); }
    std::size_t BlockLength(std::size_t block) const { return Lengths[block]; }
    const TCount &BlockCount(std::size_t block) const { return Counts[block]; }
    // The block of a position in [0, Size()].
    TPlace PlaceOf(std::size_t pos) const;
    // The sum of the counts of blocks [0, block).
    TCount CountBefore(std::size_t block) const;

private:
    void Recount(const TDocumentSpans &spans, std::size_t first, std::size_t last, std::size_t start,
                 std::size_t length);

    TCounter Counter;
    std::size_t Target;
    std::vector<std::uint32_t> Lengths;
    std::vector<TCount> Counts;
    TCount Sum{};
    std::size_t DocumentSize = 0;
    std::size_t Built = 0; // the bytes of the counted blocks, from the start
};

// ----- Implementation -----------------------------------------------------------------

template <class TCount>
void TBlockIndex<TCount>::Clear()
{
    Lengths.clear();
    Counts.clear();
    Sum = TCount{};
    DocumentSize = 0;
    Built = 0;
}

template <class TCount>
void TBlockIndex<TCount>::Build(const TDocumentSpans &spans)
{
    Clear();
    DocumentSize = TotalSize(spans);
    Recount(spans, 0, 0, 0, DocumentSize);
    Built = DocumentSize;
}

template <class TCount>
void TBlockIndex<TCount>::BeginBuild(const TDocumentSpans &spans)
{
    Clear();
    DocumentSize = TotalSize(spans);
    Lengths = BlockLengths(DocumentSize, Target);
    Counts.reserve(Lengths.size());
}

template <class TCount>
std::size_t TBlockIndex<TCount>::BuildMore(const TDocumentSpans &spans, std::size_t bytes)
{
    const std::size_t until = Built + bytes;
    do {
        if (Complete())
            break;
        const std::size_t length = Lengths[Counts.size()];
        Counts.push_back(Counter(spans, Built, Built + length));
        Sum += Counts.back();
        Built += length;
    } while (Built < until);
    return Built;
}

template <class TCount>
void TBlockIndex<TCount>::Edit(const TDocumentSpans &spans, std::size_t pos, std::size_t oldCount,
                               std::size_t newCount)
{
    const std::size_t oldSize = DocumentSize;
    const bool consistent = pos <= oldSize && oldCount <= oldSize - pos &&
                            TotalSize(spans) == oldSize - oldCount + newCount;
    if (!Complete()) {
        BeginBuild(spans);
        return;
    }
    if (!consistent || Lengths.empty()) {
        Build(spans);
        return;
    }
    // Recount from the block of the byte before the edit to the block of the
    // first byte after it: their counts may depend on the edited bytes.
    TPlace first = PlaceOf(pos > 0 ? pos - 1 : 0);
    const TPlace lastPlace = PlaceOf(std::min(pos + oldCount, oldSize - 1));
    std::size_t last = lastPlace.Block;
    std::size_t start = first.Start;
    std::size_t oldEnd = lastPlace.Start + Lengths[last];
    // A run that shrank below half the target joins a neighbour.
    if (oldEnd - start - oldCount + newCount < Target / 2) {
        if (last + 1 < Lengths.size()) {
            oldEnd += Lengths[++last];
        } else if (first.Block > 0) {
            --first.Block;
            start -= Lengths[first.Block];
        }
    }
    DocumentSize = TotalSize(spans);
    Recount(spans, first.Block, last + 1, start, oldEnd - start - oldCount + newCount);
    Built = DocumentSize;
}

// Replaces blocks [first, end) by new blocks counted over [start, start + length).
template <class TCount>
void TBlockIndex<TCount>::Recount(const TDocumentSpans &spans, std::size_t first, std::size_t end,
                                  std::size_t start, std::size_t length)
{
    for (std::size_t block = first; block < end; ++block)
        Sum -= Counts[block];
    const std::vector<std::uint32_t> lengths = BlockLengths(length, Target);
    std::vector<TCount> counts;
    counts.reserve(lengths.size());
    for (const std::uint32_t blockLength : lengths) {
        counts.push_back(Counter(spans, start, start + blockLength));
        Sum += counts.back();
        start += blockLength;
    }
    Lengths.erase(Lengths.begin() + std::ptrdiff_t(first), Lengths.begin() + std::ptrdiff_t(end));
    Lengths.insert(Lengths.begin() + std::ptrdiff_t(first), lengths.begin(), lengths.end());
    Counts.erase(Counts.begin() + std::ptrdiff_t(first), Counts.begin() + std::ptrdiff_t(end));
    Counts.insert(Counts.begin() + std::ptrdiff_t(first), counts.begin(), counts.end());
}

template <class TCount>
typename TBlockIndex<TCount>::TPlace TBlockIndex<TCount>::PlaceOf(std::size_t pos) const
{
    std::size_t start = 0;
    for (std::size_t block = 0; block < Lengths.size(); ++block) {
        if (pos < start + Lengths[block])
            return {block, start};
        start += Lengths[block];
    }
    if (Lengths.empty())
        return {};
    return {Lengths.size() - 1, start - Lengths.back()};
}

template <class TCount>
TCount TBlockIndex<TCount>::CountBefore(std::size_t block) const
{
    TCount sum{};
    for (std::size_t i = 0; i < block && i < Counts.size(); ++i)
        sum += Counts[i];
    return sum;
}
