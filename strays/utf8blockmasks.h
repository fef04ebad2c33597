// The units of 32 bytes of UTF-8 at once, for counting data dense with
// marked units (binary files read as UTF-8) without decoding each: which
// bytes start a marked ASCII unit, an invalid unit (a maximal invalid
// subpart, as the decoder reads it) or a valid character of two to four
// bytes. Bit i of a mask stands for byte i of the block.
#pragma once

#include "byteset.h"

#include <array>
#include <cstdint>

// The marked ASCII set as the vector lookup reads it.
struct TAsciiNibbles {
    alignas(32) std::array<std::uint8_t, 32> Rows{}; // per low nibble: bit h for high nibble h (twice)
};
TAsciiNibbles AsciiNibblesOf(const TByteSet &set);

struct TUtf8BlockMasks {
    std::uint32_t MarkedAscii = 0;
    std::uint32_t Invalid = 0;
    std::uint32_t Valid = 0; // starts of valid characters of two to four bytes
    std::uint32_t NonAscii = 0;     // bytes from 0x80 up
    std::uint32_t AsciiLetters = 0; // A..Z, a..z
};

// Whether the processor has the vector instructions the masks need.
bool Utf8BlockMasksAvailable();

// The masks of block[0, 32); block[-3, 35) must be readable (the units
// around the block decide how its continuation bytes are read).
TUtf8BlockMasks Utf8BlockMasks(const std::uint8_t *block, const TAsciiNibbles &marked);
