/*
 * Bit operations on TRange's value set: value v lives in byte v >> 3 at bit v & 7, so 10 is byte
 * 1, bit 2.
 */
#include "range.h"

#include <algorithm>

void TRange::IncludeRange(std::uint8_t StartValue, std::uint8_t EndValue)
{
    for (unsigned value = StartValue; value <= EndValue; ++value)
        FValues[value >> 3] |= std::uint8_t(1u << (value & 7));
}

bool TRange::IsOnlyZero() const
{
    return FValues[0] == 1 && std::all_of(FValues.begin() + 1, FValues.end(), [](std::uint8_t b) { return b == 0; });
}
