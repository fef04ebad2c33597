/*
 * Builds the row tables from per-code-point bit tables: each row's flag is set when any bit of the
 * row is set, or when all are for the emoji-joiner flags. Rows are 16 code points for two-byte
 * characters and 64 for the BMP and the emoji plane; the selector and joiner tables are passed
 * through as pointers.
 */
#include "utf8rowflags.h"

namespace {

// The flags of the code points [first, first + count), count at most 64
// and within one word of the bit tables.
std::uint8_t FlagsOf(const TUtf8CodePointBits &bits, std::uint32_t first, unsigned count)
{
    const std::uint32_t word = first >> 6;
    // A mask of count bits at the row's offset in its word; count 64 is taken apart because
    // shifting 1 by 64 bits is undefined. E.g. first 0x90, count 16: word 2, bits 16..31.
    const std::uint64_t row = count == 64 ? ~std::uint64_t(0) : ((std::uint64_t(1) << count) - 1) << (first & 63);
    const auto any = [&](const std::uint64_t *table) { return table && (table[word] & row) != 0; };
    const auto all = [&](const std::uint64_t *table) { return table && (table[word] & row) == row; };
    return std::uint8_t((any(bits.Marked) ? RowMarked : 0) | (any(bits.Looks) ? RowLooksLatin : 0)
                        | (any(bits.BeginsMojibake) ? RowBeginsMojibake : 0)
                        | (any(bits.ContinuesMojibake) ? RowContinuesMojibake : 0)
                        | (all(bits.BeforeEmojiJoiner) ? RowAllBeforeEmojiJoiner : 0)
                        | (all(bits.AfterEmojiJoiner) ? RowAllAfterEmojiJoiner : 0));
}

} // namespace

TUtf8RowTables MakeUtf8RowTables(const TUtf8CodePointBits &bits)
{
    TUtf8RowTables tables;
    for (std::uint32_t row = 0; row < tables.TwoByte.size(); ++row)
        tables.TwoByte[row] = FlagsOf(bits, row << 4, 16);
    for (std::uint32_t row = 0; row < tables.ThreeByte.size(); ++row)
        tables.ThreeByte[row] = FlagsOf(bits, row << 6, 64);
    for (std::uint32_t row = 0; row < tables.Emoji.size(); ++row)
        tables.Emoji[row] = FlagsOf(bits, 0x1F000 + (row << 6), 64);
    tables.BeforeSelector = bits.BeforeSelector;
    tables.BeforeJoiner = bits.BeforeJoiner;
    return tables;
}
