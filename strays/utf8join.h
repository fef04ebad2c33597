// Whether taking bytes out from between two others would join them into
// another UTF-8 unit: an invalid start of a sequence (C3) before the gap
// and continuation bytes (A9) after it become a character (C3 A9) that was
// never there. A fix that removes a unit checks this first.
#pragma once

#include <cstddef>
#include <cstdint>

// before: the bytes that would precede the gap (its last four or fewer
// suffice), after: the bytes that would follow it (three suffice). True
// when the last unit of before would take in bytes of after.
bool Utf8UnitsWouldJoin(const std::uint8_t *before, std::size_t beforeCount, const std::uint8_t *after,
                        std::size_t afterCount);
