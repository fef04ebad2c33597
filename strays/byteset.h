// A set of the 256 byte values as a value type: 32 bytes, value n is bit
// (n mod 8) of byte (n div 8). The vector scans read that layout directly
// (Bits()), so it is fixed.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

class TByteSet {
public:
    constexpr TByteSet() = default;

    // The values first..last inclusive; empty when last is less than first.
    static constexpr TByteSet Range(std::uint8_t first, std::uint8_t last)
    {
        TByteSet set;
        set.AddRange(first, last);
        return set;
    }
    static constexpr TByteSet Of(std::uint8_t value) { return Range(value, value); }
    static constexpr TByteSet All() { return Range(0, 0xFF); }

    constexpr bool Contains(std::uint8_t value) const { return (FBits[value >> 3] >> (value & 7)) & 1u; }
    constexpr void Add(std::uint8_t value) { FBits[value >> 3] |= std::uint8_t(1u << (value & 7)); }
    constexpr void Remove(std::uint8_t value) { FBits[value >> 3] &= std::uint8_t(~(1u << (value & 7))); }
    // Adds first..last inclusive; nothing when last is less than first.
    constexpr void AddRange(std::uint8_t first, std::uint8_t last)
    {
        for (unsigned value = first; value <= last; ++value)
            Add(std::uint8_t(value));
    }
    constexpr void RemoveRange(std::uint8_t first, std::uint8_t last)
    {
        for (unsigned value = first; value <= last; ++value)
            Remove(std::uint8_t(value));
    }
    constexpr void Add(const TByteSet &other)
    {
        for (std::size_t i = 0; i < FBits.size(); ++i)
            FBits[i] |= other.FBits[i];
    }
    constexpr void Clear() { FBits.fill(0); }

    constexpr bool Empty() const
    {
        for (std::uint8_t bits : FBits)
            if (bits)
                return false;
        return true;
    }
    // Whether the set holds 0 and nothing else (an empty set gives false).
    constexpr bool IsOnlyZero() const
    {
        TByteSet rest = *this;
        rest.Remove(0);
        return Contains(0) && rest.Empty();
    }
    // The values 0..127 of the set.
    constexpr TByteSet AsciiPart() const
    {
        TByteSet ascii = *this;
        ascii.RemoveRange(0x80, 0xFF);
        return ascii;
    }
    // The values not in the set.
    constexpr TByteSet Complement() const
    {
        TByteSet other;
        for (std::size_t i = 0; i < FBits.size(); ++i)
            other.FBits[i] = std::uint8_t(~FBits[i]);
        return other;
    }

    // The 32 bytes, for scanners that test many bytes at once.
    constexpr const std::array<std::uint8_t, 32> &Bits() const { return FBits; }

    friend constexpr bool operator==(const TByteSet &, const TByteSet &) = default;

private:
    std::array<std::uint8_t, 32> FBits{};
};
