#include "utf8rowflags.h"

#if defined(__x86_64__) || defined(__i386__)
#define SORVANE_ROW_FLAGS_X86 1
#include <immintrin.h>
#endif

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

#ifdef SORVANE_ROW_FLAGS_X86

bool Utf8RowFlagsAvailable()
{
    static const bool available = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw")
               && __builtin_cpu_supports("avx512vbmi");
    }();
    return available;
}

#define SORVANE_ROW_TARGET __attribute__((target("avx512f,avx512bw,avx512vbmi")))

namespace {

SORVANE_ROW_TARGET inline __m512i Load32(const std::uint8_t *p)
{
    return _mm512_maskz_loadu_epi8(0xFFFFFFFFu, p);
}

SORVANE_ROW_TARGET inline __m512i Byte(std::uint8_t value)
{
    return _mm512_set1_epi8(char(value));
}

SORVANE_ROW_TARGET inline __mmask64 InRange(__m512i x, std::uint8_t first, std::uint8_t last)
{
    return _mm512_cmpge_epu8_mask(x, Byte(first)) & _mm512_cmple_epu8_mask(x, Byte(last));
}

SORVANE_ROW_TARGET inline __m512i Table(const std::uint8_t *p)
{
    return _mm512_load_si512(reinterpret_cast<const __m512i *>(p));
}

SORVANE_ROW_TARGET inline std::uint32_t Having(__m512i flags, std::uint8_t flag)
{
    return std::uint32_t(_mm512_test_epi8_mask(flags, Byte(flag)));
}

// flags with the lanes of `lanes` set from the 128 rows at `rows`.
SORVANE_ROW_TARGET inline __m512i RowsOfTable(__m512i flags, const std::uint8_t *rows, __mmask64 lanes, __m512i index)
{
    return _mm512_mask_mov_epi8(flags, lanes, _mm512_permutex2var_epi8(Table(rows), index, Table(rows + 64)));
}

SORVANE_ROW_TARGET std::uint32_t CharactersToLook(const std::uint8_t *block, const TUtf8RowTables &tables,
                                                  std::uint32_t valid, bool latinWords)
{
    const __m512i b = Load32(block), n1 = Load32(block + 1), n2 = Load32(block + 2);
    const __mmask64 lead2 = InRange(b, 0xC2, 0xDF) & valid;
    const __mmask64 lead3 = InRange(b, 0xE0, 0xEF) & valid;
    const __mmask64 lead4 = InRange(b, 0xF0, 0xF4) & valid;
    // Characters with no row of their own stay flagged with everything.
    __m512i flags = Byte(0xFF);
    if (lead2) {
        // (lead & 1F) << 2 | second >> 4 & 3: the byte shifts of 16-bit lanes
        // carry nothing across bytes once the bits are masked.
        const __m512i index = _mm512_or_si512(_mm512_slli_epi16(_mm512_and_si512(b, Byte(0x1F)), 2),
                                              _mm512_and_si512(_mm512_srli_epi16(n1, 4), Byte(0x03)));
        flags = _mm512_mask_mov_epi8(flags, lead2, _mm512_permutex2var_epi8(Table(tables.TwoByte.data()), index,
                                                                            Table(tables.TwoByte.data() + 64)));
    }
    if (lead3) {
        // Row (lead & 0F) << 6 | second & 3F: its top three bits choose one
        // of eight tables of 128, the other seven index it.
        const __m512i part = _mm512_srli_epi16(_mm512_and_si512(b, Byte(0x0E)), 1);
        const __m512i index = _mm512_or_si512(_mm512_slli_epi16(_mm512_and_si512(b, Byte(0x01)), 6),
                                              _mm512_and_si512(n1, Byte(0x3F)));
        for (unsigned table = 0; table < 8; ++table)
            flags = RowsOfTable(flags, tables.ThreeByte.data() + 128 * table,
                                _mm512_cmpeq_epi8_mask(part, Byte(std::uint8_t(table))) & lead3, index);
    }
    const __mmask64 emoji = lead4 & _mm512_cmpeq_epi8_mask(b, Byte(0xF0)) & _mm512_cmpeq_epi8_mask(n1, Byte(0x9F));
    if (emoji)
        flags = _mm512_mask_mov_epi8(flags, emoji,
                                     _mm512_maskz_permutexvar_epi8(~__mmask64(0), _mm512_and_si512(n2, Byte(0x3F)),
                                                                   Table(tables.Emoji.data())));
    // A character that may begin a run is looked at when a character that
    // may continue one starts right after it: any lead byte but those of
    // `valid` whose rows continue none (`valid` may leave out the block's
    // last characters), and past the block any lead byte.
    std::uint64_t continues = Having(flags, RowContinuesMojibake) & std::uint32_t(_mm512_cmpge_epu8_mask(b, Byte(0xC0)));
    for (unsigned i = 0; i < 3; ++i)
        continues |= std::uint64_t(block[32 + i] >= 0xC0) << (32 + i);
    continues |= std::uint64_t(1) << 35;
    const std::uint64_t beforeContinuation = ((continues >> 2) & std::uint64_t(lead2))
                                             | ((continues >> 3) & std::uint64_t(lead3))
                                             | ((continues >> 4) & std::uint64_t(lead4));
    std::uint32_t look = Having(flags, RowMarked) | (Having(flags, RowBeginsMojibake) & std::uint32_t(beforeContinuation));
    // In a word with an ASCII letter, the look-alikes, and the characters
    // above the first plane, which the look-alike test answers itself.
    if (latinWords)
        look |= Having(flags, RowLooksLatin) | std::uint32_t(lead4);
    return look & valid;
}

} // namespace

std::uint32_t Utf8CharactersToLook(const std::uint8_t *block, const TUtf8RowTables &tables, std::uint32_t valid,
                                   bool latinWords)
{
    return Utf8RowFlagsAvailable() ? CharactersToLook(block, tables, valid, latinWords) : valid;
}

#else

bool Utf8RowFlagsAvailable()
{
    return false;
}

std::uint32_t Utf8CharactersToLook(const std::uint8_t *, const TUtf8RowTables &, std::uint32_t valid, bool)
{
    return valid;
}

#endif
