// Line ends follow from three tallies of a block: its LF bytes, its CR
// bytes, and its CR bytes directly followed by an LF inside the block. The
// bytes around the block settle its two edges: a CR at its end followed by
// an LF (`next`), and an LF at its start preceded by a CR (`prev`).
//
// The vector paths compare each run of bytes with LF and CR, and the run one
// byte further on with LF for the pairs, and add the matches up in byte-wide
// counters that are summed into wide ones before they can overflow.
#include "linebreaks.h"

#include "spanparts.h"

#if defined(__x86_64__) || defined(__i386__)
#define SORVANE_LINES_X86 1
#include <immintrin.h>
#endif

namespace {

constexpr std::uint8_t Lf = '\n';
constexpr std::uint8_t Cr = '\r';

struct TRawTally {
    std::uint64_t Lf = 0;
    std::uint64_t Cr = 0;
    std::uint64_t CrLf = 0;  // CR at i and LF at i + 1, both in the block
};

// Adds the tallies of positions [from, size) of data.
void TableTally(const std::uint8_t *data, std::size_t from, std::size_t size, TRawTally &tally)
{
    for (std::size_t i = from; i < size; ++i) {
        tally.Lf += data[i] == Lf;
        tally.Cr += data[i] == Cr;
        tally.CrLf += data[i] == Cr && i + 1 < size && data[i + 1] == Lf;
    }
}

#ifdef SORVANE_LINES_X86

// Byte counters grow by at most one per vector, so a batch stops at 254.
constexpr std::size_t BatchVectors = 254;

__attribute__((target("sse2"))) TRawTally Sse2Tally(const std::uint8_t *data, std::size_t size)
{
    const __m128i lf = _mm_set1_epi8(char(Lf)), cr = _mm_set1_epi8(char(Cr)), zero = _mm_setzero_si128();
    __m128i sumLf = zero, sumCr = zero, sumPair = zero;
    std::size_t p = 0;
    // A vector at p reads bytes p..p+16: one more for the pair test.
    while (size - p > 16) {
        const std::size_t vectors = std::min(BatchVectors, (size - p - 1) / 16);
        __m128i countLf = zero, countCr = zero, countPair = zero;
        for (std::size_t i = 0; i < vectors; ++i, p += 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(data + p));
            const __m128i after = _mm_loadu_si128(reinterpret_cast<const __m128i *>(data + p + 1));
            const __m128i isCr = _mm_cmpeq_epi8(v, cr);
            countLf = _mm_sub_epi8(countLf, _mm_cmpeq_epi8(v, lf));
            countCr = _mm_sub_epi8(countCr, isCr);
            countPair = _mm_sub_epi8(countPair, _mm_and_si128(isCr, _mm_cmpeq_epi8(after, lf)));
        }
        sumLf = _mm_add_epi64(sumLf, _mm_sad_epu8(countLf, zero));
        sumCr = _mm_add_epi64(sumCr, _mm_sad_epu8(countCr, zero));
        sumPair = _mm_add_epi64(sumPair, _mm_sad_epu8(countPair, zero));
    }
    const auto total = [](__m128i sum) {
        return std::uint64_t(_mm_cvtsi128_si64(sum)) + std::uint64_t(_mm_cvtsi128_si64(_mm_unpackhi_epi64(sum, sum)));
    };
    TRawTally tally{total(sumLf), total(sumCr), total(sumPair)};
    TableTally(data, p, size, tally);
    return tally;
}

__attribute__((target("avx2"))) inline std::uint64_t Total256(__m256i sum)
{
    const __m128i half = _mm_add_epi64(_mm256_castsi256_si128(sum), _mm256_extracti128_si256(sum, 1));
    return std::uint64_t(_mm_cvtsi128_si64(half)) + std::uint64_t(_mm_cvtsi128_si64(_mm_unpackhi_epi64(half, half)));
}

__attribute__((target("avx2"))) TRawTally Avx2Tally(const std::uint8_t *data, std::size_t size)
{
    const __m256i lf = _mm256_set1_epi8(char(Lf)), cr = _mm256_set1_epi8(char(Cr));
    const __m256i zero = _mm256_setzero_si256();
    __m256i sumLf = zero, sumCr = zero, sumPair = zero;
    std::size_t p = 0;
    // A vector at p reads bytes p..p+32: one more for the pair test.
    while (size - p > 32) {
        const std::size_t vectors = std::min(BatchVectors, (size - p - 1) / 32);
        __m256i countLf = zero, countCr = zero, countPair = zero;
        for (std::size_t i = 0; i < vectors; ++i, p += 32) {
            const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(data + p));
            const __m256i after = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(data + p + 1));
            const __m256i isCr = _mm256_cmpeq_epi8(v, cr);
            countLf = _mm256_sub_epi8(countLf, _mm256_cmpeq_epi8(v, lf));
            countCr = _mm256_sub_epi8(countCr, isCr);
            countPair = _mm256_sub_epi8(countPair, _mm256_and_si256(isCr, _mm256_cmpeq_epi8(after, lf)));
        }
        sumLf = _mm256_add_epi64(sumLf, _mm256_sad_epu8(countLf, zero));
        sumCr = _mm256_add_epi64(sumCr, _mm256_sad_epu8(countCr, zero));
        sumPair = _mm256_add_epi64(sumPair, _mm256_sad_epu8(countPair, zero));
    }
    TRawTally tally{Total256(sumLf), Total256(sumCr), Total256(sumPair)};
    TableTally(data, p, size, tally);
    return tally;
}

#endif  // SORVANE_LINES_X86

TRawTally Tally(TByteScanPath path, const std::uint8_t *data, std::size_t size)
{
    if (!ByteScanPathAvailable(path))
        path = TByteScanPath::Table;
    switch (path) {
#ifdef SORVANE_LINES_X86
    case TByteScanPath::Avx2:
        return Avx2Tally(data, size);
    case TByteScanPath::Ssse3:
        return Sse2Tally(data, size);
#endif
    default: {
        TRawTally tally;
        TableTally(data, 0, size, tally);
        return tally;
    }
    }
}

// A CR at the block's end whose LF is the next byte.
bool PairAtEnd(const std::uint8_t *data, std::size_t size, int next)
{
    return size > 0 && data[size - 1] == Cr && next == Lf;
}

// An LF at the block's start whose CR is the byte before.
bool PairAtStart(const std::uint8_t *data, std::size_t size, int prev)
{
    return size > 0 && data[0] == Lf && prev == Cr;
}

TByteSet LineEndBytes()
{
    TByteSet set = TByteSet::Of(Lf);
    set.Add(Cr);
    return set;
}

int ByteAfter(const std::uint8_t *data, std::size_t size, std::size_t pos, int next)
{
    return pos + 1 < size ? data[pos + 1] : next;
}

}  // namespace

TLineEndCounts &TLineEndCounts::operator+=(const TLineEndCounts &other)
{
    Lf += other.Lf;
    CrLf += other.CrLf;
    Cr += other.Cr;
    return *this;
}

TLineEndCounts &TLineEndCounts::operator-=(const TLineEndCounts &other)
{
    Lf -= other.Lf;
    CrLf -= other.CrLf;
    Cr -= other.Cr;
    return *this;
}

TLineEndStyle LineEndStyle(const TLineEndCounts &counts)
{
    const int kinds = (counts.Lf > 0) + (counts.CrLf > 0) + (counts.Cr > 0);
    if (kinds == 0)
        return TLineEndStyle::None;
    if (kinds > 1)
        return TLineEndStyle::Mixed;
    return counts.Lf ? TLineEndStyle::Lf : counts.CrLf ? TLineEndStyle::CrLf : TLineEndStyle::Cr;
}

std::uint64_t CountLineEnds(TByteScanPath path, const std::uint8_t *data, std::size_t size, int next)
{
    const TRawTally tally = Tally(path, data, size);
    return tally.Lf + tally.Cr - tally.CrLf - PairAtEnd(data, size, next);
}

TLineEndCounts CountLineEndKinds(TByteScanPath path, const std::uint8_t *data, std::size_t size,
                                 int prev, int next)
{
    const TRawTally tally = Tally(path, data, size);
    TLineEndCounts counts;
    counts.CrLf = tally.CrLf + PairAtStart(data, size, prev);
    counts.Lf = tally.Lf - counts.CrLf;
    counts.Cr = tally.Cr - tally.CrLf - PairAtEnd(data, size, next);
    return counts;
}

std::uint64_t CountLineEnds(const std::uint8_t *data, std::size_t size, int next)
{
    return CountLineEnds(BestByteScanPath(), data, size, next);
}

TLineEndCounts CountLineEndKinds(const std::uint8_t *data, std::size_t size, int prev, int next)
{
    return CountLineEndKinds(BestByteScanPath(), data, size, prev, next);
}

std::ptrdiff_t FindLastLineEnd(const std::uint8_t *data, std::size_t size, int next)
{
    static const TByteSet lineEndBytes = LineEndBytes();
    std::size_t to = size;
    while (to > 0) {
        const std::ptrdiff_t found = FindLastInByteClass(data, 0, to, lineEndBytes);
        if (found < 0 || data[found] == Lf || ByteAfter(data, size, std::size_t(found), next) != Lf)
            return found;
        // Only a CR at the very end can be followed by an LF not yet seen:
        // the next block's first byte. Its line ends there.
        to = std::size_t(found);
    }
    return -1;
}

std::ptrdiff_t FindFirstLineEnd(const std::uint8_t *data, std::size_t size, int next)
{
    static const TByteSet lineEndBytes = LineEndBytes();
    const std::ptrdiff_t found = FindFirstInByteClass(data, 0, size, lineEndBytes);
    if (found < 0 || data[found] == Lf || ByteAfter(data, size, std::size_t(found), next) != Lf)
        return found;
    // A CR followed by LF: the line ends at the LF, if it is in the block.
    return std::size_t(found) + 1 < size ? found + 1 : -1;
}

TLineEndCounts CountLineEndKinds(const TDocumentSpans &spans, std::size_t from, std::size_t to)
{
    TLineEndCounts counts;
    for (const TSpanPart &part : PartsOf(spans, from, to))
        counts += CountLineEndKinds(part.Data, part.Size, part.Prev, part.Next);
    return counts;
}

std::ptrdiff_t FindLastLineEnd(const TDocumentSpans &spans, std::size_t from, std::size_t to)
{
    const TSpanParts parts = PartsOf(spans, from, to);
    for (std::size_t i = parts.Count; i-- > 0;) {
        const TSpanPart &part = parts.Parts[i];
        const std::ptrdiff_t found = FindLastLineEnd(part.Data, part.Size, part.Next);
        if (found >= 0)
            return found + std::ptrdiff_t(part.Offset);
    }
    return -1;
}

std::ptrdiff_t FindFirstLineEnd(const TDocumentSpans &spans, std::size_t from, std::size_t to)
{
    for (const TSpanPart &part : PartsOf(spans, from, to)) {
        const std::ptrdiff_t found = FindFirstLineEnd(part.Data, part.Size, part.Next);
        if (found >= 0)
            return found + std::ptrdiff_t(part.Offset);
    }
    return -1;
}
