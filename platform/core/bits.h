// A growable list of bits; bits beyond its size read as clear.
#pragma once

#include <cstdint>
#include <vector>

class TBits {
public:
    int Size() const { return FSize; }
    // Cutting the list drops the bits beyond the new size; growing adds clear bits.
    void SetSize(int size)
    {
        if (size < 0)
            size = 0;
        FWords.resize((std::size_t(size) + 63) / 64, 0);
        if (size < FSize && (size & 63) != 0)
            FWords.back() &= (std::uint64_t(1) << (size & 63)) - 1;
        FSize = size;
    }
    bool Bit(int index) const
    {
        if (index < 0 || index >= FSize)
            return false;
        return (FWords[std::size_t(index) >> 6] >> (index & 63)) & 1u;
    }
    // Setting a bit beyond the size grows the list.
    void SetBit(int index, bool value)
    {
        if (index < 0)
            return;
        if (index >= FSize)
            SetSize(index + 1);
        const std::uint64_t mask = std::uint64_t(1) << (index & 63);
        if (value)
            FWords[std::size_t(index) >> 6] |= mask;
        else
            FWords[std::size_t(index) >> 6] &= ~mask;
    }
    void Clear()
    {
        FWords.clear();
        FWords.shrink_to_fit();
        FSize = 0;
    }

private:
    std::vector<std::uint64_t> FWords;
    int FSize = 0;
};
