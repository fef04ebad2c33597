#include "utf8widemasks.h"

#include "utf8sequence.h"

#include <atomic>
#include <bit>

#if defined(__x86_64__) || defined(__i386__)
#define SORVANE_WIDE_MASKS_X86 1
#include <immintrin.h>
#endif

namespace {

std::atomic<bool> WideMasksAllowed{true};

} // namespace

void AllowUtf8WideMasks(bool allowed)
{
    WideMasksAllowed = allowed;
}

#ifdef SORVANE_WIDE_MASKS_X86

bool Utf8WideMasksAvailable()
{
    static const bool available = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw")
               && __builtin_cpu_supports("avx512vbmi");
    }();
    return available && WideMasksAllowed;
}

#define SORVANE_WIDE_TARGET __attribute__((target("avx512f,avx512bw,avx512vbmi")))

namespace {

SORVANE_WIDE_TARGET inline __m512i Load(const std::uint8_t *p)
{
    return _mm512_loadu_si512(p);
}

SORVANE_WIDE_TARGET inline __m512i Byte(std::uint8_t value)
{
    return _mm512_set1_epi8(char(value));
}

SORVANE_WIDE_TARGET inline __mmask64 InRange(__m512i x, std::uint8_t first, std::uint8_t last)
{
    return _mm512_cmpge_epu8_mask(x, Byte(first)) & _mm512_cmple_epu8_mask(x, Byte(last));
}

SORVANE_WIDE_TARGET inline __mmask64 Is(__m512i x, std::uint8_t value)
{
    return _mm512_cmpeq_epi8_mask(x, Byte(value));
}

SORVANE_WIDE_TARGET inline __mmask64 Continuation(__m512i x)
{
    return _mm512_cmpeq_epi8_mask(_mm512_and_si512(x, Byte(0xC0)), Byte(0x80));
}

SORVANE_WIDE_TARGET inline __m512i Table(const std::uint8_t *p)
{
    return _mm512_load_si512(reinterpret_cast<const __m512i *>(p));
}

// The range of the second byte after each lead byte from C0 up, by the
// lead's low six bits (Unicode's table of well-formed sequences): narrower
// after E0, ED, F0 and F4.
alignas(64) constexpr std::uint8_t LowestSecond[64] = {
    0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80,
    0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80,
    0xA0, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80,
    0x90, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80};
alignas(64) constexpr std::uint8_t HighestSecond[64] = {
    0xBF, 0xBF, 0xBF, 0xBF, 0xBF, 0xBF, 0xBF, 0xBF, 0xBF, 0xBF, 0xBF, 0xBF, 0xBF, 0xBF, 0xBF, 0xBF,
    0xBF, 0xBF, 0xBF, 0xBF, 0xBF, 0xBF, 0xBF, 0xBF, 0xBF, 0xBF, 0xBF, 0xBF, 0xBF, 0xBF, 0xBF, 0xBF,
    0xBF, 0xBF, 0xBF, 0xBF, 0xBF, 0xBF, 0xBF, 0xBF, 0xBF, 0xBF, 0xBF, 0xBF, 0xBF, 0x9F, 0xBF, 0xBF,
    0xBF, 0xBF, 0xBF, 0xBF, 0x8F, 0xBF, 0xBF, 0xBF, 0xBF, 0xBF, 0xBF, 0xBF, 0xBF, 0xBF, 0xBF, 0xBF};

// The lanes where x lies outside the range of the second byte after the
// lead byte (meaningful for lead bytes only).
SORVANE_WIDE_TARGET inline __mmask64 OutsideSecondRange(__m512i lead, __m512i x)
{
    const __m512i lowest = _mm512_maskz_permutexvar_epi8(~__mmask64(0), lead, Table(LowestSecond));
    const __m512i highest = _mm512_maskz_permutexvar_epi8(~__mmask64(0), lead, Table(HighestSecond));
    return _mm512_cmplt_epu8_mask(x, lowest) | _mm512_cmpgt_epu8_mask(x, highest);
}

// Whether x may follow the lead byte as its second byte.
SORVANE_WIDE_TARGET inline __mmask64 SecondFits(__m512i lead, __m512i x)
{
    return Continuation(x) & ~OutsideSecondRange(lead, x);
}

// flags with the lanes of `lanes` set from the 128 rows at `rows`.
SORVANE_WIDE_TARGET inline __m512i RowsOfTable(__m512i flags, const std::uint8_t *rows, __mmask64 lanes,
                                               __m512i index)
{
    return _mm512_mask_mov_epi8(flags, lanes, _mm512_permutex2var_epi8(Table(rows), index, Table(rows + 64)));
}

SORVANE_WIDE_TARGET inline std::uint64_t Having(__m512i flags, std::uint8_t flag)
{
    return _mm512_test_epi8_mask(flags, Byte(flag));
}

// How many of the block's first bytes continue a character that starts
// before it: 0 when its first byte is no continuation byte, -1 when the
// bytes before make no well-formed character that takes it.
int ContinuedFromBefore(const std::uint8_t *block)
{
    if (!IsUtf8Continuation(block[0]))
        return 0;
    for (int back = 1; back <= 3; ++back) {
        const std::uint8_t byte = block[-back];
        if (IsUtf8Continuation(byte))
            continue;
        const TUtf8Sequence sequence = DecodeUtf8Sequence(block - back, std::size_t(back) + 3);
        return sequence.Invalid == TInvalidUtf8::None && sequence.Length > back ? sequence.Length - back : -1;
    }
    return -1;
}

// Whether the block is well-formed UTF-8 to its last character (which may
// end in block[64, 67)), taking the characters that reach into it from
// before: then its leads start valid characters and nothing is invalid.
SORVANE_WIDE_TARGET bool WellFormed(const std::uint8_t *block, __m512i b, __m512i n1, __m512i n3, __mmask64 lead2,
                                    __mmask64 lead3, __mmask64 lead4, int takenBefore, int &takenAfter)
{
    const int continued = takenBefore >= 0 ? takenBefore : ContinuedFromBefore(block);
    if (continued < 0 || (InRange(b, 0xC0, 0xC1) | _mm512_cmpge_epu8_mask(b, Byte(0xF5))))
        return false;
    const std::uint64_t leads = lead2 | lead3 | lead4, longer = lead3 | lead4;
    const std::uint64_t expected =
        (leads << 1) | (longer << 2) | (std::uint64_t(lead4) << 3) | ((std::uint64_t(1) << continued) - 1);
    if (Continuation(b) != expected)
        return false;
    // The continuation bytes after the block that its last leads need
    // (bits 61 to 63 of the mask of block + 3 stand for block[64, 67)).
    const unsigned after = unsigned(leads >> 63) | unsigned(longer >> 62) | unsigned(std::uint64_t(lead4) >> 61);
    if (after & ~unsigned(Continuation(n3) >> 61))
        return false;
    if (leads & OutsideSecondRange(b, n1))
        return false;
    takenAfter = after ? 32 - std::countl_zero(after) : 0;
    return true;
}

// The units of a block that is not well-formed, each byte judged with the
// three before and after it: the leads of valid characters, and the
// invalid units (a maximal invalid subpart each).
SORVANE_WIDE_TARGET void ExactUnits(const std::uint8_t *block, __m512i b, __m512i n1, __m512i n2, __m512i n3,
                                    __mmask64 &lead2, __mmask64 &lead3, __mmask64 &lead4, __mmask64 &invalid)
{
    const __m512i p1 = Load(block - 1), p2 = Load(block - 2), p3 = Load(block - 3);
    const __mmask64 cb = Continuation(b), c1 = Continuation(p1);
    const __mmask64 cn1 = Continuation(n1), cn2 = Continuation(n2), cn3 = Continuation(n3);
    // A continuation byte is taken by the lead 1, 2 or 3 bytes before it
    // when every byte between fits.
    const __mmask64 second = InRange(p1, 0xC2, 0xF4) & SecondFits(p1, b);
    const __mmask64 third = cb & InRange(p2, 0xE0, 0xF4) & SecondFits(p2, p1);
    const __mmask64 fourth = cb & c1 & InRange(p3, 0xF0, 0xF4) & SecondFits(p3, p2);
    const __mmask64 stray = cb & ~(second | third | fourth);
    // A lead starts a valid character when the bytes it needs follow.
    const __mmask64 secondAfter = SecondFits(b, n1);
    lead2 &= cn1;
    lead3 &= secondAfter & cn2;
    lead4 &= secondAfter & cn2 & cn3;
    invalid = (InRange(b, 0xC0, 0xFF) & ~(lead2 | lead3 | lead4)) | stray;
}

} // namespace

SORVANE_WIDE_TARGET void Utf8WideMasks(const std::uint8_t *block, const TAsciiNibbles &marked,
                                       const TUtf8RowTables &rows, int takenBefore, TUtf8BlockMasks &masks)
{
    int takenAfter = -1;
    const __m512i b = Load(block);
    const __m512i n1 = Load(block + 1), n2 = Load(block + 2), n3 = Load(block + 3);
    __mmask64 lead2 = InRange(b, 0xC2, 0xDF), lead3 = InRange(b, 0xE0, 0xEF), lead4 = InRange(b, 0xF0, 0xF4);
    __mmask64 invalid = 0;
    if (!WellFormed(block, b, n1, n3, lead2, lead3, lead4, takenBefore, takenAfter))
        ExactUnits(block, b, n1, n2, n3, lead2, lead3, lead4, invalid);
    const __mmask64 valid = lead2 | lead3 | lead4;
    // Marked ASCII: the row of the low nibble holds a bit per high nibble.
    // (The masked broadcasts keep the compiler from warning about the
    // unmasked ones' undefined source.)
    const __mmask16 everyLane = 0xFFFF;
    const __m512i nibbleRows = _mm512_maskz_broadcast_i32x4(
        everyLane, _mm_loadu_si128(reinterpret_cast<const __m128i *>(marked.Rows.data())));
    const __m512i row = _mm512_shuffle_epi8(nibbleRows, _mm512_and_si512(b, Byte(0x0F)));
    const __m512i highBit = _mm512_shuffle_epi8(
        _mm512_maskz_broadcast_i32x4(everyLane, _mm_setr_epi8(1, 2, 4, 8, 16, 32, 64, char(128), 0, 0, 0, 0, 0, 0, 0, 0)),
        _mm512_and_si512(_mm512_srli_epi16(b, 4), Byte(0x0F)));
    const __mmask64 nonAscii = _mm512_movepi8_mask(b);
    const __mmask64 markedAscii = _mm512_test_epi8_mask(row, highBit) & ~nonAscii;
    const __mmask64 letters = InRange(_mm512_or_si512(b, Byte(0x20)), 'a', 'z');

    // The row of each character; characters with no row of their own stay
    // flagged with everything.
    __m512i flags = Byte(0xFF);
    {
        // (lead & 1F) << 2 | second >> 4 & 3: the byte shifts of 16-bit
        // lanes carry nothing across bytes once the bits are masked.
        const __m512i index = _mm512_or_si512(_mm512_slli_epi16(_mm512_and_si512(b, Byte(0x1F)), 2),
                                              _mm512_and_si512(_mm512_srli_epi16(n1, 4), Byte(0x03)));
        flags = RowsOfTable(flags, rows.TwoByte.data(), lead2, index);
    }
    if (lead3) {
        // Row (lead & 0F) << 6 | second & 3F: its top three bits choose one
        // of eight tables of 128, the other seven index it.
        const __m512i part = _mm512_srli_epi16(_mm512_and_si512(b, Byte(0x0E)), 1);
        const __m512i index = _mm512_or_si512(_mm512_slli_epi16(_mm512_and_si512(b, Byte(0x01)), 6),
                                              _mm512_and_si512(n1, Byte(0x3F)));
        for (unsigned table = 0; table < 8; ++table)
            flags = RowsOfTable(flags, rows.ThreeByte.data() + 128 * table,
                                _mm512_cmpeq_epi8_mask(part, Byte(std::uint8_t(table))) & lead3, index);
    }
    const __mmask64 emoji = lead4 & Is(b, 0xF0) & Is(n1, 0x9F);
    flags = _mm512_mask_mov_epi8(
            flags, emoji,
            _mm512_maskz_permutexvar_epi8(~__mmask64(0), _mm512_and_si512(n2, Byte(0x3F)), Table(rows.Emoji.data())));
    // A character that may begin a run of mojibake is looked at when a
    // character that may continue one starts right after it: any lead byte
    // but the valid characters whose rows continue none; past the block, any
    // lead byte (and whatever follows the bytes that may be read): bits 0
    // to 3 of `past` stand for block[64, 68), bits 61 to 63 of the mask of
    // block + 3 for block[64, 67).
    const std::uint64_t continues = Having(flags, RowContinuesMojibake) & _mm512_cmpge_epu8_mask(b, Byte(0xC0));
    const std::uint64_t past = (_mm512_cmpge_epu8_mask(n3, Byte(0xC0)) >> 61) | 8;
    const std::uint64_t beforeContinuation = (((continues >> 2) | (past << 62)) & lead2)
                                             | (((continues >> 3) | (past << 61)) & lead3)
                                             | (((continues >> 4) | (past << 60)) & lead4);
    masks.MarkedAscii = markedAscii;
    masks.Invalid = invalid;
    masks.Valid = valid;
    masks.NonAscii = nonAscii;
    masks.AsciiLetters = letters;
    // A ZWJ between two characters whose rows hold only characters that may
    // stand around the ZWJ of an emoji sequence is part of one.
    std::uint64_t markedRows = Having(flags, RowMarked);
    const __mmask64 joiners = lead3 & Is(b, 0xE2) & Is(n1, 0x80) & Is(n2, 0x8D);
    {
        const std::uint64_t rowed = lead2 | lead3 | emoji;
        const std::uint64_t before = Having(flags, RowAllBeforeEmojiJoiner) & rowed;
        const std::uint64_t after = Having(flags, RowAllAfterEmojiJoiner) & rowed;
        const std::uint64_t endsBefore = ((before & emoji) << 4) | ((before & lead3) << 3) | ((before & lead2) << 2);
        markedRows &= ~(joiners & endsBefore & (after >> 3));
    }
    // A variation selector after a character with an emoji form, and a ZWJ
    // or ZWNJ after a virama, told by the character before alone.
    if (rows.BeforeSelector) {
        const __mmask64 selectors = lead3 & Is(b, 0xEF) & Is(n1, 0xB8) & InRange(n2, 0x8E, 0x8F);
        const __mmask64 anyJoiners = lead3 & Is(b, 0xE2) & Is(n1, 0x80) & InRange(n2, 0x8C, 0x8D);
        for (std::uint64_t left = markedRows & (selectors | anyJoiners); left; left &= left - 1) {
            const unsigned bit = unsigned(std::countr_zero(left));
            const std::int32_t before = BlockCharBefore(block, valid, bit);
            const std::uint64_t *bits = (selectors >> bit) & 1 ? rows.BeforeSelector : rows.BeforeJoiner;
            if (before >= 0 && before < 0x20000 && ((bits[before >> 6] >> (before & 63)) & 1))
                markedRows &= ~(std::uint64_t(1) << bit);
        }
    }
    masks.Look = (markedRows | (Having(flags, RowBeginsMojibake) & beforeContinuation)) & valid;
    // In a word with an ASCII letter, the look-alikes, and the characters
    // above the first plane outside the emoji rows, which the look-alike
    // test answers itself.
    masks.LookInLatinWords = (Having(flags, RowLooksLatin) | (lead4 & ~emoji)) & valid;
    masks.TakenAfter = takenAfter;
    masks.WideCharacters = (lead3 | lead4) != 0;
}

#else

bool Utf8WideMasksAvailable()
{
    return false;
}

void Utf8WideMasks(const std::uint8_t *, const TAsciiNibbles &, const TUtf8RowTables &, int, TUtf8BlockMasks &masks)
{
    masks = {};
}

#endif
