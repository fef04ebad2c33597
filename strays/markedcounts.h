// "Marked k of n": how many bytes of the document lie in the marked set, and
// the index of a marked byte among them. Counts are kept per block, so after
// an edit n changes by the recount of the blocks at the edit only, and k
// costs a sum of per-block counts plus at most one block's scan.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "blockindex.h"
#include "byteclassscan.h"
#include "documentspans.h"

class TMarkedCounts {
public:
    explicit TMarkedCounts(std::size_t blockTarget = TBlockIndex<std::uint64_t>::TargetBlock);
    // The block counter refers to this object's set.
    TMarkedCounts(const TMarkedCounts &) = delete;
    TMarkedCounts &operator=(const TMarkedCounts &) = delete;

    // Counts the bytes of the set in every block; call again when the set
    // changes.
    void Build(const TDocumentSpans &spans, const TByteSet &set);
    // The same in steps (see TBlockIndex).
    void BeginBuild(const TDocumentSpans &spans, const TByteSet &set);
    std::size_t BuildMore(const TDocumentSpans &spans, std::size_t bytes) { return Blocks.BuildMore(spans, bytes); }
    bool Complete() const { return Blocks.Complete(); }
    // Bytes [pos, pos + oldCount) were replaced by newCount bytes; spans is
    // the document after the edit.
    void Edit(const TDocumentSpans &spans, std::size_t pos, std::size_t oldCount, std::size_t newCount);

    const TByteSet &Set() const { return Marked; }
    // n: the number of marked bytes in the document.
    std::uint64_t Total() const { return Blocks.Total(); }
    // The number of marked bytes before a position in [0, size].
    std::uint64_t CountBefore(const TDocumentSpans &spans, std::size_t pos) const;
    // k: the 1-based index of the byte at pos among the marked bytes, or
    // nothing when that byte is not marked or pos is not a byte.
    std::optional<std::uint64_t> IndexAt(const TDocumentSpans &spans, std::size_t pos) const;

private:
    TByteSet Marked{};
    TBlockIndex<std::uint64_t> Blocks;
};
