// A set of byte values: value n is bit (n mod 8) of byte (n div 8).
#pragma once

#include <array>
#include <cstdint>

class TRange {
public:
    // Adds every value from StartValue to EndValue inclusive; nothing when
    // EndValue is less than StartValue.
    void IncludeRange(std::uint8_t StartValue, std::uint8_t EndValue);
    bool Contains(std::uint8_t Value) const { return (FValues[Value >> 3] >> (Value & 7)) & 1u; }
    void Clear() { FValues.fill(0); }
    // Whether the set holds 0 and nothing else (an empty set gives false).
    bool IsOnlyZero() const;
    // The 32 bytes of the set, for scanners that test many bytes at once.
    const std::array<std::uint8_t, 32> &Values() const { return FValues; }

private:
    std::array<std::uint8_t, 32> FValues{};
};
