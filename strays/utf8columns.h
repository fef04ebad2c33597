// The column rule of UTF-8 mode: a column is a unit. In a run without
// invalid units every character has exactly one byte outside 80..BF, so the
// characters of such a run are counted at memory speed as those bytes;
// each invalid unit counts as one column more or less by the same rule (a
// stray continuation byte holds no such byte and is added by the caller).
#pragma once

#include "documentspans.h"

#include <cstddef>
#include <cstdint>

// The bytes of [from, to) that start a character: all but 80..BF.
std::uint64_t CountUtf8CharacterStarts(const TDocumentSpans &spans, std::size_t from, std::size_t to);
