// The window's set of marked byte values, filled from sorvane.ini at
// start-up.
#pragma once

#include "byteset.h"

#include <cstdint>

class TRange {
public:
    // Adds every value from StartValue to EndValue inclusive; nothing when
    // EndValue is less than StartValue.
    void IncludeRange(std::uint8_t StartValue, std::uint8_t EndValue) { FValues.AddRange(StartValue, EndValue); }
    void IncludeSet(const TByteSet &values) { FValues.Add(values); }
    bool Contains(std::uint8_t Value) const { return FValues.Contains(Value); }
    void Clear() { FValues.Clear(); }
    // Whether the set holds 0 and nothing else (an empty set gives false).
    bool IsOnlyZero() const { return FValues.IsOnlyZero(); }
    const TByteSet &Values() const { return FValues; }

private:
    TByteSet FValues;
};
