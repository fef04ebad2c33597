// The inventory of marked bytes: one row per marked byte value present in
// the document, with its count and first occurrence, most frequent first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "byteclassscan.h"
#include "documentspans.h"
#include "histogram.h"

struct TInventoryRow {
    std::uint8_t Value = 0;
    std::uint64_t Count = 0;
    std::size_t First = 0;  // position of the first occurrence

    friend bool operator==(const TInventoryRow &, const TInventoryRow &) = default;
};

// Rows for the values of `marked` that the histogram counts, sorted by count
// (highest first, then by value); `histogram` is the document's.
std::vector<TInventoryRow> MarkedInventory(const TDocumentSpans &spans, const TByteHistogram &histogram,
                                           const TByteSet &marked);
// The same rows from a histogram and first occurrences (-1: none) already
// counted, e.g. slice by slice.
std::vector<TInventoryRow> MarkedInventory(const TByteHistogram &histogram,
                                           const std::array<std::ptrdiff_t, 256> &first,
                                           const TByteSet &marked);
