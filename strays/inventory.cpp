/*
 * Builds the inventory rows of marked byte values. The first overload scans for first occurrences
 * only for the marked values that the histogram counts, then hands the result to the second
 * overload. The second overload filters the values, builds the rows and sorts them by count.
 */
#include "inventory.h"

#include <algorithm>

std::vector<TInventoryRow> MarkedInventory(const TDocumentSpans &spans, const TByteHistogram &histogram,
                                           const TByteSet &marked)
{
    TByteSet present{};
    for (unsigned value = 0; value < 256; ++value)
        if (histogram[value] > 0 && marked.Contains(std::uint8_t(value)))
            present.Add(std::uint8_t(value));
    return MarkedInventory(histogram, FirstOccurrences(spans, present), marked);
}

std::vector<TInventoryRow> MarkedInventory(const TByteHistogram &histogram,
                                           const std::array<std::ptrdiff_t, 256> &first,
                                           const TByteSet &marked)
{
    std::vector<TInventoryRow> rows;
    for (unsigned value = 0; value < 256; ++value)
        if (histogram[value] > 0 && first[value] >= 0 && marked.Contains(std::uint8_t(value)))
            rows.push_back({std::uint8_t(value), histogram[value], std::size_t(first[value])});
    // Rows are added in ascending value order, so the stable sort keeps equal counts ordered by
    // value.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const TInventoryRow &a, const TInventoryRow &b) { return a.Count > b.Count; });
    return rows;
}
