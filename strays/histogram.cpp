// The histogram counts into eight tables in turn, so that runs of equal
// bytes do not wait on one counter's increments, with 32-bit counters that
// are added into the result every 1 GiB, before they could overflow.
#include "histogram.h"

#include "spanparts.h"

#include <cstring>

namespace {

using TCounterTables = std::array<std::array<std::uint32_t, 256>, 8>;

constexpr std::size_t ChunkBytes = std::size_t(1) << 30;

inline void CountWord(TCounterTables &tables, std::uint64_t word)
{
    for (unsigned i = 0; i < 8; ++i)
        ++tables[i][(word >> (8 * i)) & 0xFF];
}

void AddChunk(const std::uint8_t *data, std::size_t size, TByteHistogram &histogram)
{
    TCounterTables tables{};
    std::size_t i = 0;
    for (; size - i >= 16; i += 16) {
        std::uint64_t first, second;
        std::memcpy(&first, data + i, 8);
        std::memcpy(&second, data + i + 8, 8);
        CountWord(tables, first);
        CountWord(tables, second);
    }
    for (; i < size; ++i)
        ++tables[i % 8][data[i]];
    for (const auto &table : tables)
        for (unsigned value = 0; value < 256; ++value)
            histogram[value] += table[value];
}

}  // namespace

TByteHistogram ByteHistogram(const std::uint8_t *data, std::size_t size)
{
    TByteHistogram histogram{};
    for (std::size_t done = 0; done < size; done += ChunkBytes)
        AddChunk(data + done, std::min(ChunkBytes, size - done), histogram);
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

std::array<std::ptrdiff_t, 256> FirstOccurrences(const TDocumentSpans &spans, const TByteClassSet &values)
{
    std::array<std::ptrdiff_t, 256> first;
    first.fill(-1);
    TByteClassSet remaining = values;
    const std::size_t size = TotalSize(spans);
    for (std::size_t from = 0; from < size;) {
        const std::ptrdiff_t found = FindFirstInByteClass(spans, from, size, remaining);
        if (found < 0)
            break;
        const std::uint8_t value = ByteAt(spans, std::size_t(found));
        first[value] = found;
        remaining[value >> 3] &= std::uint8_t(~(1u << (value & 7)));
        from = std::size_t(found) + 1;
    }
    return first;
}
