/*
 * Keeps the number of marked UTF-8 units per block in a TBlockIndex, whose per-block counter calls
 * CountMarkedUtf8 with the marker that Build or BeginBuild set; before either runs, every block
 * counts zero. Edit widens each edit before passing it on, and CountBefore adds the index's sum
 * for the earlier blocks to a direct count of the block holding the position.
 */
#include "utf8markedcounts.h"

#include "utf8context.h"
#include "utf8scan.h"

#include <algorithm>

TUtf8MarkedCounts::TUtf8MarkedCounts()
    : Blocks([this](const TDocumentSpans &spans, std::size_t from, std::size_t to) {
          return Marker ? std::uint64_t(CountMarkedUtf8(spans, from, to, *Marker)) : 0;
      })
{
}

void TUtf8MarkedCounts::Build(const TDocumentSpans &spans, const TUtf8Marker &marker)
{
    Marker = &marker;
    Blocks.Build(spans);
}

void TUtf8MarkedCounts::BeginBuild(const TDocumentSpans &spans, const TUtf8Marker &marker)
{
    Marker = &marker;
    Blocks.BeginBuild(spans);
}

void TUtf8MarkedCounts::Edit(const TDocumentSpans &spans, std::size_t pos, std::size_t oldCount,
                             std::size_t newCount)
{
    // Widen the edit to the bytes on each side whose units it may join,
    // split or turn valid or invalid, or whose marks depend on it as their
    // context.
    const std::size_t oldSize = Blocks.Size();
    // A unit may start up to three bytes before a byte it still covers, so three bytes are added
    // to the context reach on each side.
    const std::size_t reach = Utf8ContextReach + 3;
    const std::size_t before = std::min(pos, reach);
    const std::size_t after = std::min(oldSize - std::min(oldSize, pos + oldCount), reach);
    Blocks.Edit(spans, pos - before, before + oldCount + after, before + newCount + after);
}

std::uint64_t TUtf8MarkedCounts::CountBefore(const TDocumentSpans &spans, std::size_t pos) const
{
    // Clamped to the shorter of the index and the document, so PlaceOf and the partial count stay
    // within both.
    pos = std::min({pos, Blocks.Size(), TotalSize(spans)});
    const auto place = Blocks.PlaceOf(pos);
    return Blocks.CountBefore(place.Block) +
           (Marker ? CountMarkedUtf8(spans, place.Start, pos, *Marker) : 0);
}

std::optional<std::uint64_t> TUtf8MarkedCounts::IndexAt(const TDocumentSpans &spans, std::size_t pos) const
{
    if (!Marker || pos >= std::min(Blocks.Size(), TotalSize(spans)))
        return std::nullopt;
    const TUtf8Unit unit = Utf8UnitContaining(spans, pos, *Marker);
    if (!unit.Marked())
        return std::nullopt;
    // CountBefore counts the marked units before the unit's start, so adding one gives the unit's
    // own 1-based place.
    return CountBefore(spans, unit.Start) + 1;
}
