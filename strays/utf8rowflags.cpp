#include "utf8rowflags.h"

namespace {

// The flags of the code points [first, first + count), count at most 64
// and within one word of the bit tables.
std::uint8_t FlagsOf(const std::uint64_t *marked, const std::uint64_t *looks, const std::uint64_t *begins,
                     const std::uint64_t *continues, std::uint32_t first, unsigned count)
{
    const std::uint32_t word = first >> 6;
    const std::uint64_t bits = count == 64 ? ~std::uint64_t(0) : ((std::uint64_t(1) << count) - 1) << (first & 63);
    const auto any = [&](const std::uint64_t *table) { return table && (table[word] & bits) != 0; };
    return std::uint8_t((any(marked) ? RowMarked : 0) | (any(looks) ? RowLooksLatin : 0)
                        | (any(begins) ? RowBeginsMojibake : 0) | (any(continues) ? RowContinuesMojibake : 0));
}

} // namespace

TUtf8RowTables MakeUtf8RowTables(const std::uint64_t *marked, const std::uint64_t *looks,
                                 const std::uint64_t *begins, const std::uint64_t *continues)
{
    TUtf8RowTables tables;
    for (std::uint32_t row = 0; row < tables.TwoByte.size(); ++row)
        tables.TwoByte[row] = FlagsOf(marked, looks, begins, continues, row << 4, 16);
    for (std::uint32_t row = 0; row < tables.ThreeByte.size(); ++row)
        tables.ThreeByte[row] = FlagsOf(marked, looks, begins, continues, row << 6, 64);
    for (std::uint32_t row = 0; row < tables.Emoji.size(); ++row)
        tables.Emoji[row] = FlagsOf(marked, looks, begins, continues, 0x1F000 + (row << 6), 64);
    return tables;
}
