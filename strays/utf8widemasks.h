// The units of 64 bytes of UTF-8 at once with AVX-512, for the scans over
// text that needs decoding: the masks of utf8blockmasks.h for twice the
// bytes, and of the valid characters those that need a look of their own
// (from the row tables, see utf8rowflags.h). Bit i of a mask stands for
// byte i of the block.
#pragma once

#include "utf8blockmasks.h"
#include "utf8rowflags.h"

#include <cstdint>


// Whether the scans use the masks: the processor has the vector
// instructions they need, and they are allowed (the tests turn them off to
// check the narrower scans on the same machine).
bool Utf8WideMasksAvailable();
void AllowUtf8WideMasks(bool allowed);

// Sets masks to those of block[0, 64); block[-3, 67) must be readable.
// takenBefore is the TakenAfter of the block just before, or -1 when not
// known. (The masks are written in place: a copy of the whole struct, read
// back right after the call wrote its fields one by one, would wait for
// those writes.)
void Utf8WideMasks(const std::uint8_t *block, const TAsciiNibbles &marked, const TUtf8RowTables &rows,
                   int takenBefore, TUtf8BlockMasks &masks);
