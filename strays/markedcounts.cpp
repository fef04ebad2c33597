/*
 * Keeps, through TBlockIndex, the count of one byte set's bytes in each document block; the
 * counting callback reads this object's set. Positions are answered from those counts plus a scan
 * of one partial block.
 */
#include "markedcounts.h"

TMarkedCounts::TMarkedCounts(std::size_t blockTarget)
    : Blocks([this](const TDocumentSpans &spans, std::size_t from, std::size_t to) {
          return std::uint64_t(CountInByteClass(spans, from, to, Marked));
      }, blockTarget)
{
}

void TMarkedCounts::Build(const TDocumentSpans &spans, const TByteSet &set)
{
    // The set is stored first because the block counter reads it while building.
    Marked = set;
    Blocks.Build(spans);
}

void TMarkedCounts::BeginBuild(const TDocumentSpans &spans, const TByteSet &set)
{
    Marked = set;
    Blocks.BeginBuild(spans);
}

void TMarkedCounts::Edit(const TDocumentSpans &spans, std::size_t pos, std::size_t oldCount,
                         std::size_t newCount)
{
    Blocks.Edit(spans, pos, oldCount, newCount);
}

std::uint64_t TMarkedCounts::CountBefore(const TDocumentSpans &spans, std::size_t pos) const
{
    pos = std::min({pos, Blocks.Size(), TotalSize(spans)});
    const auto place = Blocks.PlaceOf(pos);
    return Blocks.CountBefore(place.Block) + CountInByteClass(spans, place.Start, pos, Marked);
}

std::optional<std::uint64_t> TMarkedCounts::IndexAt(const TDocumentSpans &spans, std::size_t pos) const
{
    if (pos >= std::min(Blocks.Size(), TotalSize(spans)))
        return std::nullopt;
    const std::uint8_t value = ByteAt(spans, pos);
    if (!Marked.Contains(value))
        return std::nullopt;
    // Example: with marked bytes at 3 and 7, IndexAt(7) finds one marked byte before it and
    // returns 2.
    return CountBefore(spans, pos) + 1;
}
