// The histogram counts pairs of bytes: each 16-bit half-word of the data
// bumps one counter of a 65536-entry table, which halves the increments that
// bound the speed of a byte-by-byte count, and two tables in turn keep
// neighbouring increments of the same counter from waiting on each other.
// The pair counts are folded into byte counts at the end. Runs too short to
// repay the tables' setup count byte by byte. The 32-bit counters are added
// into the result every 1 GiB, before they could overflow.
#include "histogram.h"

#include "spanparts.h"

#include <cstring>
#include <memory>

namespace {

constexpr std::size_t ChunkBytes = std::size_t(1) << 30;
constexpr std::size_t PairCountingFrom = std::size_t(1) << 20;
constexpr std::size_t PairValues = 65536;

void AddBytes(const std::uint8_t *data, std::size_t size, TByteHistogram &histogram)
{
    for (std::size_t i = 0; i < size; ++i)
        ++histogram[data[i]];
}

void AddPairChunk(const std::uint8_t *data, std::size_t size, TByteHistogram &histogram)
{
    const std::unique_ptr<std::uint32_t[]> counters(new std::uint32_t[2 * PairValues]());
    std::uint32_t *const even = counters.get();
    std::uint32_t *const odd = counters.get() + PairValues;
    std::size_t i = 0;
    for (; size - i >= 16; i += 16) {
        std::uint64_t first, second;
        std::memcpy(&first, data + i, 8);
        std::memcpy(&second, data + i + 8, 8);
        ++even[first & 0xFFFF];
        ++odd[(first >> 16) & 0xFFFF];
        ++even[(first >> 32) & 0xFFFF];
        ++odd[first >> 48];
        ++even[second & 0xFFFF];
        ++odd[(second >> 16) & 0xFFFF];
        ++even[(second >> 32) & 0xFFFF];
        ++odd[second >> 48];
    }
    AddBytes(data + i, size - i, histogram);
    // A half-word read little-endian or big-endian holds the same two bytes.
    for (std::size_t pair = 0; pair < PairValues; ++pair) {
        const std::uint64_t count = std::uint64_t(even[pair]) + odd[pair];
        histogram[pair & 0xFF] += count;
        histogram[pair >> 8] += count;
    }
}

}  // namespace

TByteHistogram ByteHistogram(const std::uint8_t *data, std::size_t size)
{
    TByteHistogram histogram{};
    if (size < PairCountingFrom) {
        AddBytes(data, size, histogram);
        return histogram;
    }
    for (std::size_t done = 0; done < size; done += ChunkBytes)
        AddPairChunk(data + done, std::min(ChunkBytes, size - done), histogram);
    return histogram;
}

TByteHistogram ByteHistogram(const TDocumentSpans &spans, std::size_t from, std::size_t to)
{
    TByteHistogram histogram{};
    for (const TSpanPart &part : PartsOf(spans, from, to)) {
        const TByteHistogram partHistogram = ByteHistogram(part.Data, part.Size);
        for (unsigned value = 0; value < 256; ++value)
            histogram[value] += partHistogram[value];
    }
    return histogram;
}

TByteHistogram ByteHistogram(const TDocumentSpans &spans)
{
    return ByteHistogram(spans, 0, TotalSize(spans));
}

std::array<std::ptrdiff_t, 256> FirstOccurrences(const TDocumentSpans &spans, const TByteSet &values)
{
    return FirstOccurrences(spans, values, 0, TotalSize(spans));
}

std::array<std::ptrdiff_t, 256> FirstOccurrences(const TDocumentSpans &spans, const TByteSet &values,
                                                 std::size_t from, std::size_t to)
{
    std::array<std::ptrdiff_t, 256> first;
    first.fill(-1);
    TByteSet remaining = values;
    const std::size_t size = std::min(to, TotalSize(spans));
    while (from < size && !remaining.Empty()) {
        const std::ptrdiff_t found = FindFirstInByteClass(spans, from, size, remaining);
        if (found < 0)
            break;
        const std::uint8_t value = ByteAt(spans, std::size_t(found));
        first[value] = found;
        remaining.Remove(value);
        from = std::size_t(found) + 1;
    }
    return first;
}
