// The units of 32 bytes of UTF-8 at once, for counting data dense with
// marked units (binary files read as UTF-8) without decoding each: which
// bytes start a marked ASCII unit, an invalid unit (a maximal invalid
// subpart, as the decoder reads it) or a valid character of two to four
// bytes. Bit i of a mask stands for byte i of the block.
#pragma once

#include "byteset.h"
#include "utf8sequence.h"

#include <array>
#include <bit>
#include <cstdint>

// The marked ASCII set as the vector lookup reads it.
struct TAsciiNibbles {
    alignas(32) std::array<std::uint8_t, 32> Rows{}; // per low nibble: bit h for high nibble h (twice)
};
TAsciiNibbles AsciiNibblesOf(const TByteSet &set);

// The masks of a block of 32 bytes, or of 64 (see utf8widemasks.h).
struct TUtf8BlockMasks {
    std::uint64_t MarkedAscii = 0;
    std::uint64_t Invalid = 0;
    std::uint64_t Valid = 0;        // starts of valid characters of two to four bytes
    std::uint64_t NonAscii = 0;     // bytes from 0x80 up
    std::uint64_t AsciiLetters = 0; // A..Z, a..z
    // Of Valid: the characters that need a look wherever they stand, and
    // those that may imitate a Latin letter, which need one in a word that
    // holds an ASCII letter (all of them for both here; the 64-byte masks
    // tell them apart).
    std::uint64_t Look = 0;
    std::uint64_t LookInLatinWords = 0;
    // When the block is well-formed, how many bytes of the next block its
    // last character takes (0..3); -1 when not known.
    int TakenAfter = -1;
    // Whether a valid character of three or four bytes starts in the block.
    bool WideCharacters = false;
};

// The character of a block that ends where the unit at `bit` starts, from
// the block's bytes and the starts of its valid characters of two to four
// bytes (Valid): -2 when the block does not tell (at its first byte, or
// after an invalid unit). block[bit, bit + 3) must be readable.
inline std::int32_t BlockCharBefore(const std::uint8_t *block, std::uint64_t valid, unsigned bit)
{
    if (bit == 0)
        return -2;
    const std::uint8_t last = block[bit - 1];
    if (last < 0x80)
        return last;
    const std::uint64_t leads = valid & ((std::uint64_t(1) << bit) - 1);
    if (!leads)
        return -2;
    const unsigned lead = 63 - unsigned(std::countl_zero(leads));
    return lead + Utf8ValidLength(block[lead]) == bit ? std::int32_t(ValidUtf8CodePoint(block + lead)) : -2;
}

// Whether the processor has the vector instructions the masks need.
bool Utf8BlockMasksAvailable();

// The masks of block[0, 32); block[-3, 35) must be readable (the units
// around the block decide how its continuation bytes are read).
TUtf8BlockMasks Utf8BlockMasks(const std::uint8_t *block, const TAsciiNibbles &marked);
