// The inventory's counts: how many marked units of each value the document
// holds and where the first one starts, counted slice by slice from the
// start so that a large document is counted between events. Bytes mode
// counts a 256-bin histogram; UTF-8 mode counts the marked characters and
// invalid kinds it meets.
#pragma once

#include "histogram.h"
#include "markingmode.h"
#include "utf8scan.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

struct TTallyRow {
    TMarkValue Value;
    std::uint64_t Count = 0;
    std::size_t First = 0;
};

class TInventoryTally {
public:
    TInventoryTally() { Reset(); }

    void Reset();
    // Counts the units that start in [from, to); slices come in order from
    // position 0 on, for one mode.
    void CountSlice(const TMarkingMode &mode, const TDocumentSpans &spans, std::size_t from, std::size_t to);
    // The marked values found: bidi openers left open on their line first,
    // then the most frequent first, equal counts by value.
    std::vector<TTallyRow> Rows(const TMarkingMode &mode) const;

private:
    void CountBytes(const TMarkingMode &mode, const TDocumentSpans &spans, std::size_t from, std::size_t to);

    TByteHistogram FHistogram{};
    std::array<std::ptrdiff_t, 256> FFirst{};
    std::map<TUtf8Value, TUtf8InventoryEntry> FChars;
};
