// Byte-class scans: a portable table loop, and vector paths that classify 16
// or 32 bytes at once for any 256-value set.
//
// The vector test splits each byte b into its low nibble lo and high nibble
// hi. Two 16-entry tables indexed by lo hold, as the bits of one byte, which
// of the high nibbles 0..7 (first table) and 8..15 (second table) form a
// value of the set together with lo; a third table turns hi into the bit
// 1 << (hi mod 8). The byte shuffle looks up 16 table entries at once and
// yields 0 for an index whose top bit is set, so looking up the first table
// with (b & 0x8F) and the second with (b & 0x8F) ^ 0x80 picks the right table
// for every byte without a blend. A byte is in the set when its row has its
// bit.
#include "byteclassscan.h"

#include "spanparts.h"

#include <algorithm>
#include <array>
#include <bit>

#if defined(__x86_64__) || defined(__i386__)
#define SORVANE_SCAN_X86 1
#include <immintrin.h>
#endif

namespace {

// ----- Table loop: the reference and the portable path ------------------------------

std::array<bool, 256> MembershipTable(const TByteSet &set)
{
    std::array<bool, 256> table{};
    for (unsigned value = 0; value < 256; ++value)
        table[value] = set.Contains(std::uint8_t(value));
    return table;
}

std::ptrdiff_t TableFirst(const std::uint8_t *data, std::size_t from, std::size_t to,
                          const TByteSet &set)
{
    const std::array<bool, 256> table = MembershipTable(set);
    for (std::size_t i = from; i < to; ++i)
        if (table[data[i]])
            return std::ptrdiff_t(i);
    return -1;
}

std::ptrdiff_t TableLast(const std::uint8_t *data, std::size_t from, std::size_t to,
                         const TByteSet &set)
{
    const std::array<bool, 256> table = MembershipTable(set);
    for (std::size_t i = to; i > from; --i)
        if (table[data[i - 1]])
            return std::ptrdiff_t(i - 1);
    return -1;
}

std::size_t TableCount(const std::uint8_t *data, std::size_t from, std::size_t to,
                       const TByteSet &set)
{
    const std::array<bool, 256> table = MembershipTable(set);
    std::size_t count = 0;
    for (std::size_t i = from; i < to; ++i)
        count += table[data[i]];
    return count;
}

#ifdef SORVANE_SCAN_X86

// Counting adds the hits (0xFF = -1 per byte) into byte-wide counters and
// sums those into wide ones before they can overflow.
constexpr std::size_t CountBatchVectors = 255;

// The three 16-byte lookup tables of the nibble test.
struct TNibbleTables {
    alignas(16) std::uint8_t Low[16];   // bit h: value h * 16 + lo is in the set, h 0..7
    alignas(16) std::uint8_t High[16];  // bit h: value (h + 8) * 16 + lo is in the set
    alignas(16) std::uint8_t Bit[16];   // 1 << (hi mod 8)
};

TNibbleTables MakeNibbleTables(const TByteSet &set)
{
    TNibbleTables tables{};
    for (unsigned lo = 0; lo < 16; ++lo) {
        for (unsigned h = 0; h < 8; ++h) {
            tables.Low[lo] |= std::uint8_t(set.Contains(std::uint8_t(h * 16 + lo)) << h);
            tables.High[lo] |= std::uint8_t(set.Contains(std::uint8_t((h + 8) * 16 + lo)) << h);
        }
        tables.Bit[lo] = std::uint8_t(1u << (lo & 7));
    }
    return tables;
}

// The tables of the last few sets scanned for. Callers scan with one set
// many times in a row (the command line once per finding, the UTF-8 scans
// once per stretch), or alternate between two or three (the UTF-8 scans'
// candidates and stoppers), and building the tables costs more than a
// short scan.
const TNibbleTables &NibbleTablesFor(const TByteSet &set)
{
    constexpr std::size_t Kept = 4;
    struct TEntry {
        TByteSet Set{};
        TNibbleTables Tables = MakeNibbleTables(TByteSet{});
    };
    thread_local std::array<TEntry, Kept> kept{};
    thread_local std::size_t next = 0;
    for (const TEntry &entry : kept)
        if (entry.Set == set)
            return entry.Tables;
    TEntry &entry = kept[next];
    next = (next + 1) % Kept;
    entry.Set = set;
    entry.Tables = MakeNibbleTables(set);
    return entry.Tables;
}

// Position of the lowest / highest set bit of a non-zero mask.
inline unsigned LowestBit(std::uint32_t mask) { return unsigned(std::countr_zero(mask)); }
inline unsigned HighestBit(std::uint32_t mask) { return 31u - unsigned(std::countl_zero(mask)); }

// ----- SSSE3: 16 bytes at a time -------------------------------------------------------

struct TSsse3Tables {
    __m128i Low, High, Bit;
};

__attribute__((target("ssse3"))) inline TSsse3Tables LoadSsse3(const TNibbleTables &t)
{
    return {_mm_load_si128(reinterpret_cast<const __m128i *>(t.Low)),
            _mm_load_si128(reinterpret_cast<const __m128i *>(t.High)),
            _mm_load_si128(reinterpret_cast<const __m128i *>(t.Bit))};
}

// Byte i of the result is 0xFF when byte i of the 16 at p is in the set.
__attribute__((target("ssse3"))) inline __m128i Hits16(const TSsse3Tables &t, const std::uint8_t *p)
{
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
    const __m128i index = _mm_and_si128(v, _mm_set1_epi8(char(0x8F)));
    const __m128i row = _mm_or_si128(
        _mm_shuffle_epi8(t.Low, index),
        _mm_shuffle_epi8(t.High, _mm_xor_si128(index, _mm_set1_epi8(char(0x80)))));
    const __m128i hi = _mm_and_si128(_mm_srli_epi16(v, 4), _mm_set1_epi8(0x0F));
    const __m128i bit = _mm_shuffle_epi8(t.Bit, hi);
    return _mm_cmpeq_epi8(_mm_and_si128(row, bit), bit);
}

// Bit i of the result: byte i of the 16 at p is in the set.
__attribute__((target("ssse3"))) inline std::uint32_t Classify16(const TSsse3Tables &t,
                                                                 const std::uint8_t *p)
{
    return std::uint32_t(_mm_movemask_epi8(Hits16(t, p)));
}

__attribute__((target("ssse3"))) std::ptrdiff_t Ssse3First(const std::uint8_t *data,
                                                           std::size_t from, std::size_t to,
                                                           const TByteSet &set)
{
    if (to - from < 16)
        return TableFirst(data, from, to, set);
    const TSsse3Tables t = LoadSsse3(NibbleTablesFor(set));
    std::size_t p = from;
    for (; to - p >= 32; p += 32) {
        const std::uint32_t mask = Classify16(t, data + p) | Classify16(t, data + p + 16) << 16;
        if (mask)
            return std::ptrdiff_t(p + LowestBit(mask));
    }
    for (; to - p >= 16; p += 16)
        if (const std::uint32_t mask = Classify16(t, data + p))
            return std::ptrdiff_t(p + LowestBit(mask));
    // The last block overlaps bytes already found unmarked, so its lowest
    // hit lies at p or beyond.
    if (p < to)
        if (const std::uint32_t mask = Classify16(t, data + to - 16))
            return std::ptrdiff_t(to - 16 + LowestBit(mask));
    return -1;
}

__attribute__((target("ssse3"))) std::ptrdiff_t Ssse3Last(const std::uint8_t *data,
                                                          std::size_t from, std::size_t to,
                                                          const TByteSet &set)
{
    if (to - from < 16)
        return TableLast(data, from, to, set);
    const TSsse3Tables t = LoadSsse3(NibbleTablesFor(set));
    std::size_t q = to;
    for (; q - from >= 32; q -= 32) {
        const std::uint32_t mask = Classify16(t, data + q - 32) | Classify16(t, data + q - 16) << 16;
        if (mask)
            return std::ptrdiff_t(q - 32 + HighestBit(mask));
    }
    for (; q - from >= 16; q -= 16)
        if (const std::uint32_t mask = Classify16(t, data + q - 16))
            return std::ptrdiff_t(q - 16 + HighestBit(mask));
    // The first block overlaps bytes already found unmarked, so its highest
    // hit lies below q.
    if (q > from)
        if (const std::uint32_t mask = Classify16(t, data + from))
            return std::ptrdiff_t(from + HighestBit(mask));
    return -1;
}

__attribute__((target("ssse3"))) std::size_t Ssse3Count(const std::uint8_t *data, std::size_t from,
                                                        std::size_t to, const TByteSet &set)
{
    const TSsse3Tables t = LoadSsse3(NibbleTablesFor(set));
    const __m128i zero = _mm_setzero_si128();
    __m128i sum = zero;
    std::size_t p = from;
    while (to - p >= 16) {
        const std::size_t vectors = std::min(CountBatchVectors, (to - p) / 16);
        __m128i counts = zero;
        for (std::size_t i = 0; i < vectors; ++i, p += 16)
            counts = _mm_sub_epi8(counts, Hits16(t, data + p));
        sum = _mm_add_epi64(sum, _mm_sad_epu8(counts, zero));
    }
    const std::size_t vectorCount =
        std::size_t(_mm_cvtsi128_si64(sum)) + std::size_t(_mm_cvtsi128_si64(_mm_unpackhi_epi64(sum, sum)));
    return vectorCount + TableCount(data, p, to, set);
}

// ----- AVX2: 32 bytes at a time --------------------------------------------------------

struct TAvx2Tables {
    __m256i Low, High, Bit;
};

// The byte shuffle works within each 16-byte lane, so each table fills both.
__attribute__((target("avx2"))) inline TAvx2Tables LoadAvx2(const TNibbleTables &t)
{
    return {_mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i *>(t.Low))),
            _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i *>(t.High))),
            _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i *>(t.Bit)))};
}

// Byte i of the result is 0xFF when byte i of the 32 at p is in the set.
__attribute__((target("avx2"))) inline __m256i Classify32(const TAvx2Tables &t,
                                                          const std::uint8_t *p)
{
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p));
    const __m256i index = _mm256_and_si256(v, _mm256_set1_epi8(char(0x8F)));
    const __m256i row = _mm256_or_si256(
        _mm256_shuffle_epi8(t.Low, index),
        _mm256_shuffle_epi8(t.High, _mm256_xor_si256(index, _mm256_set1_epi8(char(0x80)))));
    const __m256i hi = _mm256_and_si256(_mm256_srli_epi16(v, 4), _mm256_set1_epi8(0x0F));
    const __m256i bit = _mm256_shuffle_epi8(t.Bit, hi);
    return _mm256_cmpeq_epi8(_mm256_and_si256(row, bit), bit);
}

__attribute__((target("avx2"))) inline std::uint32_t Mask32(__m256i hits)
{
    return std::uint32_t(_mm256_movemask_epi8(hits));
}

__attribute__((target("avx2"))) std::ptrdiff_t Avx2First(const std::uint8_t *data,
                                                         std::size_t from, std::size_t to,
                                                         const TByteSet &set)
{
    if (to - from < 32)
        return Ssse3First(data, from, to, set);
    const TAvx2Tables t = LoadAvx2(NibbleTablesFor(set));
    std::size_t p = from;
    for (; to - p >= 64; p += 64) {
        const __m256i a = Classify32(t, data + p);
        const __m256i b = Classify32(t, data + p + 32);
        if (!_mm256_testz_si256(_mm256_or_si256(a, b), _mm256_or_si256(a, b))) {
            if (const std::uint32_t mask = Mask32(a))
                return std::ptrdiff_t(p + LowestBit(mask));
            return std::ptrdiff_t(p + 32 + LowestBit(Mask32(b)));
        }
    }
    if (to - p >= 32) {
        if (const std::uint32_t mask = Mask32(Classify32(t, data + p)))
            return std::ptrdiff_t(p + LowestBit(mask));
        p += 32;
    }
    // The last block overlaps bytes already found unmarked, so its lowest
    // hit lies at p or beyond.
    if (p < to)
        if (const std::uint32_t mask = Mask32(Classify32(t, data + to - 32)))
            return std::ptrdiff_t(to - 32 + LowestBit(mask));
    return -1;
}

__attribute__((target("avx2"))) std::ptrdiff_t Avx2Last(const std::uint8_t *data,
                                                        std::size_t from, std::size_t to,
                                                        const TByteSet &set)
{
    if (to - from < 32)
        return Ssse3Last(data, from, to, set);
    const TAvx2Tables t = LoadAvx2(NibbleTablesFor(set));
    std::size_t q = to;
    for (; q - from >= 64; q -= 64) {
        const __m256i a = Classify32(t, data + q - 64);
        const __m256i b = Classify32(t, data + q - 32);
        if (!_mm256_testz_si256(_mm256_or_si256(a, b), _mm256_or_si256(a, b))) {
            if (const std::uint32_t mask = Mask32(b))
                return std::ptrdiff_t(q - 32 + HighestBit(mask));
            return std::ptrdiff_t(q - 64 + HighestBit(Mask32(a)));
        }
    }
    if (q - from >= 32) {
        if (const std::uint32_t mask = Mask32(Classify32(t, data + q - 32)))
            return std::ptrdiff_t(q - 32 + HighestBit(mask));
        q -= 32;
    }
    // The first block overlaps bytes already found unmarked, so its highest
    // hit lies below q.
    if (q > from)
        if (const std::uint32_t mask = Mask32(Classify32(t, data + from)))
            return std::ptrdiff_t(from + HighestBit(mask));
    return -1;
}

__attribute__((target("avx2"))) std::size_t Avx2Count(const std::uint8_t *data, std::size_t from,
                                                      std::size_t to, const TByteSet &set)
{
    const TAvx2Tables t = LoadAvx2(NibbleTablesFor(set));
    const __m256i zero = _mm256_setzero_si256();
    __m256i sum = zero;
    std::size_t p = from;
    while (to - p >= 64) {
        const std::size_t pairs = std::min(CountBatchVectors, (to - p) / 64);
        __m256i countsA = zero, countsB = zero;
        for (std::size_t i = 0; i < pairs; ++i, p += 64) {
            countsA = _mm256_sub_epi8(countsA, Classify32(t, data + p));
            countsB = _mm256_sub_epi8(countsB, Classify32(t, data + p + 32));
        }
        sum = _mm256_add_epi64(sum, _mm256_add_epi64(_mm256_sad_epu8(countsA, zero), _mm256_sad_epu8(countsB, zero)));
    }
    const __m128i half = _mm_add_epi64(_mm256_castsi256_si128(sum), _mm256_extracti128_si256(sum, 1));
    const std::size_t vectorCount =
        std::size_t(_mm_cvtsi128_si64(half)) + std::size_t(_mm_cvtsi128_si64(_mm_unpackhi_epi64(half, half)));
    return vectorCount + Ssse3Count(data, p, to, set);
}

#endif  // SORVANE_SCAN_X86

TByteScanPath UsablePath(TByteScanPath path)
{
    return ByteScanPathAvailable(path) ? path : TByteScanPath::Table;
}

}  // namespace

bool ByteScanPathAvailable(TByteScanPath path)
{
    switch (path) {
    case TByteScanPath::Table:
        return true;
#ifdef SORVANE_SCAN_X86
    case TByteScanPath::Ssse3:
        __builtin_cpu_init();
        return __builtin_cpu_supports("ssse3");
    case TByteScanPath::Avx2:
        // Implies SSSE3, which the AVX2 path uses for short ranges.
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("ssse3");
#else
    case TByteScanPath::Ssse3:
    case TByteScanPath::Avx2:
        return false;
#endif
    }
    return false;
}

TByteScanPath BestByteScanPath()
{
    static const TByteScanPath best = ByteScanPathAvailable(TByteScanPath::Avx2)
                                          ? TByteScanPath::Avx2
                                          : UsablePath(TByteScanPath::Ssse3);
    return best;
}

std::ptrdiff_t FindFirstInByteClass(TByteScanPath path, const std::uint8_t *data, std::size_t from,
                                    std::size_t to, const TByteSet &set)
{
    if (from >= to)
        return -1;
    switch (UsablePath(path)) {
#ifdef SORVANE_SCAN_X86
    case TByteScanPath::Avx2:
        return Avx2First(data, from, to, set);
    case TByteScanPath::Ssse3:
        return Ssse3First(data, from, to, set);
#endif
    default:
        return TableFirst(data, from, to, set);
    }
}

std::ptrdiff_t FindLastInByteClass(TByteScanPath path, const std::uint8_t *data, std::size_t from,
                                   std::size_t to, const TByteSet &set)
{
    if (from >= to)
        return -1;
    switch (UsablePath(path)) {
#ifdef SORVANE_SCAN_X86
    case TByteScanPath::Avx2:
        return Avx2Last(data, from, to, set);
    case TByteScanPath::Ssse3:
        return Ssse3Last(data, from, to, set);
#endif
    default:
        return TableLast(data, from, to, set);
    }
}

std::size_t CountInByteClass(TByteScanPath path, const std::uint8_t *data, std::size_t from,
                             std::size_t to, const TByteSet &set)
{
    if (from >= to)
        return 0;
    switch (UsablePath(path)) {
#ifdef SORVANE_SCAN_X86
    case TByteScanPath::Avx2:
        return Avx2Count(data, from, to, set);
    case TByteScanPath::Ssse3:
        return Ssse3Count(data, from, to, set);
#endif
    default:
        return TableCount(data, from, to, set);
    }
}

std::ptrdiff_t FindFirstInByteClass(const std::uint8_t *data, std::size_t from, std::size_t to,
                                    const TByteSet &set)
{
    return FindFirstInByteClass(BestByteScanPath(), data, from, to, set);
}

std::ptrdiff_t FindLastInByteClass(const std::uint8_t *data, std::size_t from, std::size_t to,
                                   const TByteSet &set)
{
    return FindLastInByteClass(BestByteScanPath(), data, from, to, set);
}

std::ptrdiff_t FindFirstInByteClass(const TDocumentSpans &spans, std::size_t from, std::size_t to,
                                    const TByteSet &set)
{
    const std::size_t split = spans[0].Size;
    if (from < split) {
        const std::ptrdiff_t found = FindFirstInByteClass(spans[0].Data, from, std::min(to, split), set);
        if (found >= 0 || to <= split)
            return found;
        from = split;
    }
    if (from >= to)
        return -1;
    const std::ptrdiff_t found = FindFirstInByteClass(spans[1].Data, from - split, to - split, set);
    return found < 0 ? -1 : found + std::ptrdiff_t(split);
}

std::ptrdiff_t FindLastInByteClass(const TDocumentSpans &spans, std::size_t from, std::size_t to,
                                   const TByteSet &set)
{
    const std::size_t split = spans[0].Size;
    if (to > split) {
        const std::ptrdiff_t found =
            FindLastInByteClass(spans[1].Data, std::max(from, split) - split, to - split, set);
        if (found >= 0)
            return found + std::ptrdiff_t(split);
        if (from >= split)
            return -1;
        to = split;
    }
    return FindLastInByteClass(spans[0].Data, from, to, set);
}

std::size_t CountInByteClass(const std::uint8_t *data, std::size_t from, std::size_t to,
                             const TByteSet &set)
{
    return CountInByteClass(BestByteScanPath(), data, from, to, set);
}

std::size_t CountInByteClass(const TDocumentSpans &spans, std::size_t from, std::size_t to,
                             const TByteSet &set)
{
    std::size_t count = 0;
    for (const TSpanPart &part : PartsOf(spans, from, to))
        count += CountInByteClass(part.Data, 0, part.Size, set);
    return count;
}
