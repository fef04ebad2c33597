// The units of 64 bytes of UTF-8 at once with AVX-512, for the scans over
// text that needs decoding: the masks of TUtf8BlockMasks for twice the
// bytes, and of the valid characters those that need a look of their own
// (from the row tables, see utf8rowflags.h). Bit i of a mask stands for
// byte i of the block.
#pragma once

#include "utf8blockmasks.h"
#include "utf8rowflags.h"

#include <cstdint>

struct TUtf8WideMasks {
    std::uint64_t MarkedAscii = 0;
    std::uint64_t Invalid = 0;
    std::uint64_t Valid = 0;        // starts of valid characters of two to four bytes
    std::uint64_t NonAscii = 0;     // bytes from 0x80 up
    std::uint64_t AsciiLetters = 0; // A..Z, a..z
    // Of Valid: the characters that need a look wherever they stand, and
    // those that need one in a word that holds an ASCII letter.
    std::uint64_t Look = 0;
    std::uint64_t LookInLatinWords = 0;
    // When the block is well-formed, how many bytes of the next block its
    // last character takes (0..3); -1 otherwise.
    int TakenAfter = -1;
};

// Whether the scans use the masks: the processor has the vector
// instructions they need, and they are allowed (the tests turn them off to
// check the narrower scans on the same machine).
bool Utf8WideMasksAvailable();
void AllowUtf8WideMasks(bool allowed);

// The masks of block[0, 64); block[-3, 67) must be readable. takenBefore
// is the TakenAfter of the block just before, or -1 when not known.
TUtf8WideMasks Utf8WideMasks(const std::uint8_t *block, const TAsciiNibbles &marked, const TUtf8RowTables &rows,
                             int takenBefore = -1);
