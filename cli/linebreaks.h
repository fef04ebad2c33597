// TEMPORARY stand-in until the strays library's line-end and naming
// functions are merged; removed then.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include "byteclassscan.h"

// A CR counts only when no LF follows it; next stands for the byte after the data, so a CRLF split
// across the end is counted once, at its LF. "a\r\nb\r" with next -1 gives 2.
inline std::uint64_t CountLineEnds(const std::uint8_t *data, std::size_t size, int next)
{
    std::uint64_t n = 0;
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == '\n')
            ++n;
        else if (data[i] == '\r') {
            const int after = i + 1 < size ? data[i + 1] : next;
            if (after != '\n')
                ++n;
        }
    }
    return n;
}

// Returns the index of the last byte that ends a line under the same rule as CountLineEnds, or -1
// when none does.
inline std::ptrdiff_t FindLastLineEnd(const std::uint8_t *data, std::size_t size, int next)
{
    for (std::size_t i = size; i > 0; --i) {
        const std::uint8_t b = data[i - 1];
        if (b == '\n')
            return std::ptrdiff_t(i - 1);
        if (b == '\r') {
            const int after = i < size ? data[i] : next;
            if (after != '\n')
                return std::ptrdiff_t(i - 1);
        }
    }
    return -1;
}

// The set is a bit table: byte b is in it when bit b&7 of set[b>>3] is one, so 0x41 is bit 1 of
// set[8].
inline std::uint64_t CountInByteClass(const std::uint8_t *data, std::size_t from, std::size_t to, const TByteClassSet &set)
{
    std::uint64_t n = 0;
    for (std::size_t i = from; i < to; ++i)
        n += (set[data[i] >> 3] >> (data[i] & 7)) & 1;
    return n;
}

// Formats the byte as two upper-case hex digits, so 0xA0 gives "0xA0", followed by a fixed note.
inline std::string ByteDescription(std::uint8_t value)
{
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", value);
    return std::string(text) + " (stand-in name)";
}
