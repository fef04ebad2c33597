/*
 * Computes bitmasks for a 32-byte block of UTF-8 with AVX2, when the processor has it: which bytes
 * start a marked ASCII byte, an invalid unit or a valid multi-byte character. Each mask comes from
 * byte-wise vector compares on the block and on copies shifted by up to three bytes either way, so
 * a continuation byte is judged by the leads before it and a lead by the bytes after it. In builds
 * for other processors, availability reports false and the mask function returns all-zero masks.
 * AsciiNibblesOf turns a marked byte set into the table the lookup needs.
 */
#include "utf8blockmasks.h"

#if defined(__x86_64__) || defined(__i386__)
#define SORVANE_BLOCK_MASKS_X86 1
#include <immintrin.h>
#endif

TAsciiNibbles AsciiNibblesOf(const TByteSet &set)
{
    TAsciiNibbles nibbles;
    for (unsigned value = 0; value < 0x80; ++value)
        if (set.Contains(std::uint8_t(value))) {
            // Byte v sets bit v>>4 in row v&15; for 'A' (0x41) that is bit 4 of row 1. The copy at
            // 16 onward serves the upper 128-bit lane, because the shuffle looks up only within
            // each lane.
            nibbles.Rows[value & 15] |= std::uint8_t(1u << (value >> 4));
            nibbles.Rows[16 + (value & 15)] |= std::uint8_t(1u << (value >> 4));
        }
    return nibbles;
}

#ifdef SORVANE_BLOCK_MASKS_X86

bool Utf8BlockMasksAvailable()
{
    // Checked once; __builtin_cpu_init runs before __builtin_cpu_supports is queried.
    static const bool avx2 = [] {
        __builtin_cpu_init();
        return bool(__builtin_cpu_supports("avx2"));
    }();
    return avx2;
}

namespace {

__attribute__((target("avx2"))) inline __m256i Load(const std::uint8_t *p)
{
    return _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p));
}

// 0xFF where first <= x <= last, as unsigned bytes.
__attribute__((target("avx2"))) inline __m256i InRange(__m256i x, std::uint8_t first, std::uint8_t last)
{
    // Both comparisons are unsigned, built from max/min and equality: x >= first exactly when
    // max(x, first) == x, and x <= last exactly when min(x, last) == x. For example, 0x90 passes
    // both tests for 0x80..0xBF.
    return _mm256_and_si256(_mm256_cmpeq_epi8(_mm256_max_epu8(x, _mm256_set1_epi8(char(first))), x),
                            _mm256_cmpeq_epi8(_mm256_min_epu8(x, _mm256_set1_epi8(char(last))), x));
}

__attribute__((target("avx2"))) inline __m256i Is(__m256i x, std::uint8_t value)
{
    return _mm256_cmpeq_epi8(x, _mm256_set1_epi8(char(value)));
}

__attribute__((target("avx2"))) inline __m256i Continuation(__m256i x)
{
    return InRange(x, 0x80, 0xBF);
}

// Whether x may follow the lead byte as its second byte (Unicode's table
// of well-formed sequences).
__attribute__((target("avx2"))) inline __m256i SecondFits(__m256i lead, __m256i x)
{
    // Rules out overlong forms after E0 and F0, surrogates after ED, and code points above
    // U+10FFFF after F4; any other lead accepts any continuation byte.
    const __m256i wrong = _mm256_or_si256(
        _mm256_or_si256(_mm256_and_si256(Is(lead, 0xE0), InRange(x, 0x80, 0x9F)),
                        _mm256_and_si256(Is(lead, 0xED), InRange(x, 0xA0, 0xBF))),
        _mm256_or_si256(_mm256_and_si256(Is(lead, 0xF0), InRange(x, 0x80, 0x8F)),
                        _mm256_and_si256(Is(lead, 0xF4), InRange(x, 0x90, 0xBF))));
    return _mm256_andnot_si256(wrong, Continuation(x));
}

__attribute__((target("avx2"))) inline std::uint32_t Mask(__m256i x)
{
    return std::uint32_t(_mm256_movemask_epi8(x));
}

} // namespace

__attribute__((target("avx2"))) TUtf8BlockMasks Utf8BlockMasks(const std::uint8_t *block, const TAsciiNibbles &marked)
{
    const __m256i b = Load(block);
    // The shifted loads reach from block[-3] to block[34], which is the readable range the header
    // requires.
    const __m256i p1 = Load(block - 1), p2 = Load(block - 2), p3 = Load(block - 3);
    const __m256i n1 = Load(block + 1), n2 = Load(block + 2), n3 = Load(block + 3);
    const __m256i cb = Continuation(b), c1 = Continuation(p1), c2 = Continuation(p2);
    const __m256i cn1 = Continuation(n1), cn2 = Continuation(n2), cn3 = Continuation(n3);
    // A continuation byte is taken by the lead 1, 2 or 3 bytes before it
    // when every byte between fits.
    const __m256i second = _mm256_and_si256(InRange(p1, 0xC2, 0xF4), SecondFits(p1, b));
    const __m256i third = _mm256_and_si256(_mm256_and_si256(cb, InRange(p2, 0xE0, 0xF4)), SecondFits(p2, p1));
    const __m256i fourth =
        _mm256_and_si256(_mm256_and_si256(_mm256_and_si256(cb, c1), InRange(p3, 0xF0, 0xF4)), SecondFits(p3, p2));
    (void)c2;
    const __m256i taken = _mm256_or_si256(second, _mm256_or_si256(third, fourth));
    const __m256i stray = _mm256_andnot_si256(taken, cb);
    // A lead starts a valid character when the bytes it needs follow.
    const __m256i secondAfter = SecondFits(b, n1);
    // A lead counts as valid only when all of its bytes are present and its second byte lies in
    // the lead's allowed range; E0 80 80 fails SecondFits and so is not valid.
    const __m256i valid2 = _mm256_and_si256(InRange(b, 0xC2, 0xDF), cn1);
    const __m256i valid3 = _mm256_and_si256(_mm256_and_si256(InRange(b, 0xE0, 0xEF), secondAfter), cn2);
    const __m256i valid4 =
        _mm256_and_si256(_mm256_and_si256(_mm256_and_si256(InRange(b, 0xF0, 0xF4), secondAfter), cn2), cn3);
    const __m256i valid = _mm256_or_si256(valid2, _mm256_or_si256(valid3, valid4));
    // C0, C1 and F5..FF never pass the valid tests, which need C2..F4, so every such byte is
    // marked as starting an invalid unit.
    const __m256i leads = InRange(b, 0xC0, 0xFF);
    const __m256i invalid = _mm256_or_si256(_mm256_andnot_si256(valid, leads), stray);
    // Marked ASCII: the row of the low nibble holds a bit per high nibble.
    const __m256i rows = _mm256_load_si256(reinterpret_cast<const __m256i *>(marked.Rows.data()));
    // The index is masked to the low nibble, so the shuffle's zeroing on bit 7 never applies.
    const __m256i row = _mm256_shuffle_epi8(rows, _mm256_and_si256(b, _mm256_set1_epi8(0x0F)));
    // High nibble h maps to bit 1<<h for h below 8 and to 0 for 8..15, so a byte of 0x80 or above
    // never hits. The 16-bit shift carries bits in from the neighbouring byte, and the 0x0F mask
    // drops them.
    const __m256i highBit = _mm256_shuffle_epi8(
        _mm256_setr_epi8(1, 2, 4, 8, 16, 32, 64, char(128), 0, 0, 0, 0, 0, 0, 0, 0,
                         1, 2, 4, 8, 16, 32, 64, char(128), 0, 0, 0, 0, 0, 0, 0, 0),
        _mm256_and_si256(_mm256_srli_epi16(b, 4), _mm256_set1_epi8(0x0F)));
    const __m256i asciiHit = _mm256_cmpeq_epi8(_mm256_and_si256(row, highBit), highBit);
    const __m256i markedAscii = _mm256_andnot_si256(InRange(b, 0x80, 0xFF), asciiHit);
    // OR-ing 0x20 folds upper case onto lower case ('A' 0x41 becomes 'a'), while neighbours such
    // as '@' (0x40 to 0x60) and '[' (0x5B to 0x7B) fall outside a..z.
    const __m256i letters = InRange(_mm256_or_si256(b, _mm256_set1_epi8(0x20)), 'a', 'z');
    // Look and LookInLatinWords both receive every valid start, and TakenAfter stays unknown. The
    // 32-bit masks fill only the low half of each 64-bit field.
    return {Mask(markedAscii), Mask(invalid), Mask(valid), Mask(b), Mask(letters), Mask(valid), Mask(valid), -1,
            Mask(_mm256_or_si256(valid3, valid4)) != 0};
}

#else

bool Utf8BlockMasksAvailable()
{
    return false;
}

TUtf8BlockMasks Utf8BlockMasks(const std::uint8_t *, const TAsciiNibbles &)
{
    return {};
}

#endif
