/*
 * Counts the marked values of a document slice by slice and turns the totals into inventory rows.
 * Reset clears the tally, and each CountSlice adds positions [from, to). In bytes mode that goes
 * to a 256-entry histogram with a first offset per value; otherwise it goes to one entry per UTF-8
 * value. Rows then lists the marked values, most frequent first. A first occurrence comes from the
 * earliest slice counted that holds the value, so slices must come in ascending order for it to be
 * the document's first.
 */
#include "inventorytally.h"

#include "spanparts.h"

#include <algorithm>

namespace {

bool InSet(const TByteClassSet &set, unsigned value)
{
    // Bit value % 8 of byte value / 8: value 65 reads bit 1 of byte 8.
    return (set[value / 8] >> (value % 8)) & 1;
}

// Positions [from, to) of a document, as a document of their own.
TDocumentSpans SliceOf(const TDocumentSpans &spans, std::size_t from, std::size_t to)
{
    TDocumentSpans slice{};
    std::size_t piece = 0;
    for (const TSpanPart &part : PartsOf(spans, from, to))
        slice[piece++] = {part.Data, part.Size};
    return slice;
}

} // namespace

void TInventoryTally::Reset()
{
    FHistogram.fill(0);
    // -1 means the byte value has no first occurrence yet.
    FFirst.fill(-1);
    FChars.clear();
}

void TInventoryTally::CountSlice(const TMarkingMode &mode, const TDocumentSpans &spans, std::size_t from,
                                 std::size_t to)
{
    if (mode.Encoding() == TEncoding::Bytes) {
        CountBytes(mode, spans, from, to);
        return;
    }
    ForEachMarkedUtf8(spans, from, to, mode.Marker(), [this](const TUtf8Unit &unit) {
        TUtf8InventoryEntry &entry = FChars[TUtf8Value::Of(unit)];
        if (entry.Count++ == 0)
            entry.First = unit.Start;
        return true;
    });
}

void TInventoryTally::CountBytes(const TMarkingMode &mode, const TDocumentSpans &spans, std::size_t from,
                                 std::size_t to)
{
    const TByteHistogram part = ByteHistogram(spans, from, to);
    // The marked values this slice holds for the first time.
    TByteClassSet firstSeen{};
    bool any = false;
    for (unsigned value = 0; value < 256; ++value) {
        // Only marked values that no earlier slice held are picked here, but the histogram counts
        // every byte value; Rows filters by the marked set.
        if (part[value] && !FHistogram[value] && InSet(mode.MarkedBytes(), value)) {
            firstSeen[value / 8] |= std::uint8_t(1u << (value % 8));
            any = true;
        }
        FHistogram[value] += part[value];
    }
    if (!any)
        return;
    // Offsets found in the slice are relative to its start, hence the added from.
    const auto first = FirstOccurrences(SliceOf(spans, from, to), firstSeen);
    for (unsigned value = 0; value < 256; ++value)
        if (InSet(firstSeen, value))
            FFirst[value] = std::ptrdiff_t(from) + first[value];
}

std::vector<TTallyRow> TInventoryTally::Rows(const TMarkingMode &mode) const
{
    std::vector<TTallyRow> rows;
    if (mode.Encoding() == TEncoding::Bytes) {
        for (unsigned value = 0; value < 256; ++value)
            if (FHistogram[value] && InSet(mode.MarkedBytes(), value))
                rows.push_back({TMarkValue::OfByte(std::uint8_t(value)), FHistogram[value], std::size_t(FFirst[value])});
    } else {
        for (const auto &[value, entry] : FChars)
            rows.push_back({TMarkValue::OfChar(value), entry.Count, entry.First});
    }
    // Stable, so in bytes mode equal counts keep ascending byte order.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const TTallyRow &a, const TTallyRow &b) { return a.Count > b.Count; });
    return rows;
}
