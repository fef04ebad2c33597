// "Marked k of n" in UTF-8 mode: how many marked characters (units) the
// document holds, and the index of the one at a position. A unit is counted
// in the block of its first byte. Counts are kept per block, so an edit
// recounts the blocks at the edit only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

#include "blockindex.h"
#include "utf8decoder.h"

class TUtf8MarkedCounts {
public:
    TUtf8MarkedCounts();
    // The block counter refers to this object's marker.
    TUtf8MarkedCounts(const TUtf8MarkedCounts &) = delete;
    TUtf8MarkedCounts &operator=(const TUtf8MarkedCounts &) = delete;

    // Counts the marked units of every block; call again when the rules
    // change. The marker must outlive its use here.
    void Build(const TDocumentSpans &spans, const TUtf8Marker &marker);
    // The same in steps (see TBlockIndex).
    void BeginBuild(const TDocumentSpans &spans, const TUtf8Marker &marker);
    std::size_t BuildMore(const TDocumentSpans &spans, std::size_t bytes) { return Blocks.BuildMore(spans, bytes); }
    bool Complete() const { return Blocks.Complete(); }
    // Bytes [pos, pos + oldCount) were replaced by newCount bytes; spans is
    // the document after the edit. A unit's kind may change up to three
    // bytes away from an edit, so the recount reaches that far on each side.
    void Edit(const TDocumentSpans &spans, std::size_t pos, std::size_t oldCount, std::size_t newCount);

    std::uint64_t Total() const { return Blocks.Total(); }
    // The number of marked units that start before a position in [0, size].
    std::uint64_t CountBefore(const TDocumentSpans &spans, std::size_t pos) const;
    // The 1-based index of the marked unit that contains pos, or nothing
    // when that unit is not marked or pos is not a byte.
    std::optional<std::uint64_t> IndexAt(const TDocumentSpans &spans, std::size_t pos) const;

private:
    const TUtf8Marker *Marker = nullptr;
    TBlockIndex<std::uint64_t> Blocks;
};
