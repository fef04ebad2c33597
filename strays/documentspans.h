// A document held in memory as up to two pieces in order: the two sides of
// a gap buffer, or one contiguous block and an empty second piece. Scans
// read the pieces in place and never join them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// A read-only run of bytes.
struct TByteSpan {
    const std::uint8_t *Data = nullptr;
    std::size_t Size = 0;
};

// The document: [0] comes first, then [1].
using TDocumentSpans = std::array<TByteSpan, 2>;

inline std::size_t TotalSize(const TDocumentSpans &spans)
{
    return spans[0].Size + spans[1].Size;
}

// The byte at a position below TotalSize(spans).
inline std::uint8_t ByteAt(const TDocumentSpans &spans, std::size_t pos)
{
    return pos < spans[0].Size ? spans[0].Data[pos] : spans[1].Data[pos - spans[0].Size];
}
