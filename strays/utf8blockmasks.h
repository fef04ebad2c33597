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

// The masks of a block of 32 bytes, or of 64 (see utf8widemasks.h).
struct TUtf8BlockMasks {
    std::uint64_t MarkedAscii = 0;
    std::uint64_t Invalid = 0;
    std::uint64_t Valid = 0;        // starts of valid characters of two to four bytes
    std::uint64_t NonAscii = 0;     // bytes from 0x80 up
    std::uint64_t AsciiLetters = 0; // A..Z, a..z
    // Of Valid: the characters that need a look wherever they stand, and
    // those that need one in a word that holds an ASCII letter (all and none
    // of them here; the 64-byte masks tell).
    std::uint64_t Look = 0;
    std::uint64_t LookInLatinWords = 0;
    // When the block is well-formed, how many bytes of the next block its
    // last character takes (0..3); -1 when not known.
    int TakenAfter = -1;
    // Whether a valid character of three or four bytes starts in the block.
    bool WideCharacters = false;
};

// Whether the processor has the vector instructions the masks need.
bool Utf8BlockMasksAvailable();

// The masks of block[0, 32); block[-3, 35) must be readable (the units
// around the block decide how its continuation bytes are read).
TUtf8BlockMasks Utf8BlockMasks(const std::uint8_t *block, const TAsciiNibbles &marked);
