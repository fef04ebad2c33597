/*
 * Accumulates the inventory across slices of one document. In Bytes mode, each slice's histogram
 * is added into FHistogram, and first positions are looked up only for marked values that the
 * slice is the first to hold. In UTF-8 mode, each marked unit is counted in a map keyed by its
 * value, and the first start is remembered. Slices must come in order, because a value's first
 * position is taken from the earliest slice that holds it. Rows turns the counts into sorted rows
 * for the same mode.
 */
#include "inventorytally.h"

#include "inventory.h"

#include <algorithm>

void TInventoryTally::Reset()
{
    FHistogram.fill(0);
    // -1 marks a value not yet found, which MarkedInventory skips through its first[value] >= 0
    // test.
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
        // Count was 0 only for the first unit of this value met. Since slices come in order, that
        // unit has the earliest start.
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
    TByteSet firstSeen{};
    bool any = false;
    for (unsigned value = 0; value < 256; ++value) {
        // FHistogram is tested before this slice's counts are added below. Testing after adding
        // would make every value look already seen.
        if (part[value] && !FHistogram[value] && mode.MarkedBytes().Contains(std::uint8_t(value))) {
            firstSeen.Add(std::uint8_t(value));
            any = true;
        }
        FHistogram[value] += part[value];
    }
    // No marked value is new in this slice, so the scan for first positions is skipped.
    if (!any)
        return;
    // The scan covers only [from, to) and only the new values. Values found in earlier slices keep
    // their earlier positions.
    const auto first = FirstOccurrences(spans, firstSeen, from, to);
    for (unsigned value = 0; value < 256; ++value)
        if (firstSeen.Contains(std::uint8_t(value)))
            FFirst[value] = first[value];
}

std::vector<TTallyRow> TInventoryTally::Rows(const TMarkingMode &mode) const
{
    std::vector<TTallyRow> rows;
    if (mode.Encoding() == TEncoding::Bytes) {
        for (const TInventoryRow &row : MarkedInventory(FHistogram, FFirst, mode.MarkedBytes()))
            rows.push_back({TMarkValue::OfByte(row.Value), row.Count, row.First});
        return rows;
    }
    // A std::map iterates in key order, so the stable sort leaves equal counts in value order.
    for (const auto &[value, entry] : FChars)
        rows.push_back({TMarkValue::OfChar(value), entry.Count, entry.First});
    // Bidi openers left open first: they change how the text after them
    // reads.
    std::stable_sort(rows.begin(), rows.end(), [](const TTallyRow &a, const TTallyRow &b) {
        // An unterminated value sorts before a terminated one, whatever the counts.
        if (a.Value.Char.Unterminated != b.Value.Char.Unterminated)
            return a.Value.Char.Unterminated;
        return a.Count > b.Count;
    });
    return rows;
}
