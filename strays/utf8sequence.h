// Decoding one UTF-8 unit from contiguous bytes, as Unicode's table of
// well-formed byte sequences defines it: a character, or the maximal
// invalid subpart that begins at the first byte (the bytes that one U+FFFD
// replaces).
#pragma once

#include "utf8rules.h"

#include <cstddef>
#include <cstdint>

struct TUtf8Sequence {
    std::uint8_t Length = 1;
    TInvalidUtf8 Invalid = TInvalidUtf8::None;
    char32_t CodePoint = 0;  // when Invalid is None
};

inline bool IsUtf8Continuation(std::uint8_t byte)
{
    return (byte & 0xC0) == 0x80;
}

// The length of the valid character whose lead byte is given.
inline std::size_t Utf8ValidLength(std::uint8_t lead)
{
    return lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
}

// The character of two to four bytes at bytes[0], known to be valid, read
// without branches: the characters of text in several scripts change length
// often. Reads bytes[0, 4).
inline char32_t ValidUtf8CodePoint(const std::uint8_t *bytes)
{
    const std::uint32_t lead = bytes[0];
    const unsigned length = 2 + unsigned(lead >= 0xE0) + unsigned(lead >= 0xF0);
    const std::uint32_t all = (lead & (0x7Fu >> length)) << 18 | std::uint32_t(bytes[1] & 0x3F) << 12
                              | std::uint32_t(bytes[2] & 0x3F) << 6 | std::uint32_t(bytes[3] & 0x3F);
    return char32_t(all >> (6 * (4 - length)));
}

// The unit at bytes[0]; available (at least 1) bytes may be read, and a
// sequence that needs more is truncated.
inline TUtf8Sequence DecodeUtf8Sequence(const std::uint8_t *bytes, std::size_t available)
{
    const std::uint8_t lead = bytes[0];
    if (lead < 0x80)
        return {1, TInvalidUtf8::None, lead};
    if (lead < 0xC0)
        return {1, TInvalidUtf8::StrayContinuation, 0};
    if (lead < 0xC2)
        return {1, TInvalidUtf8::Overlong, 0};
    if (lead >= 0xF8)
        return {1, TInvalidUtf8::InvalidByte, 0};
    if (lead >= 0xF5)
        return {1, TInvalidUtf8::AboveMax, 0};
    // The bytes that follow, and the range the second one must lie in.
    const unsigned trailing = lead < 0xE0 ? 1 : lead < 0xF0 ? 2 : 3;
    std::uint8_t low = 0x80, high = 0xBF;
    TInvalidUtf8 outside = TInvalidUtf8::Truncated;
    switch (lead) {
    case 0xE0: low = 0xA0; outside = TInvalidUtf8::Overlong; break;
    case 0xED: high = 0x9F; outside = TInvalidUtf8::Surrogate; break;
    case 0xF0: low = 0x90; outside = TInvalidUtf8::Overlong; break;
    case 0xF4: high = 0x8F; outside = TInvalidUtf8::AboveMax; break;
    default: break;
    }
    if (available < 2 || !IsUtf8Continuation(bytes[1]))
        return {1, TInvalidUtf8::Truncated, 0};
    if (bytes[1] < low || bytes[1] > high)
        return {1, outside, 0};
    char32_t codePoint = lead & (0x7F >> (trailing + 1));
    for (unsigned i = 1; i <= trailing; ++i) {
        if (i >= available || !IsUtf8Continuation(bytes[i]))
            return {std::uint8_t(i), TInvalidUtf8::Truncated, 0};
        codePoint = codePoint << 6 | (bytes[i] & 0x3F);
    }
    return {std::uint8_t(trailing + 1), TInvalidUtf8::None, codePoint};
}
