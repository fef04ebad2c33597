/*
 * Finds the first place a needle of bytes occurs in a buffer. An empty needle is found at 0, and a
 * buffer shorter than the needle gives -1. On x86 processors with AVX2, FindBytesAvx2 tests 32
 * starting positions at once and then hands the remaining tail to memmem. On other targets memmem
 * does the whole search.
 */
#include "bytesearch.h"

#include "byteclassscan.h"

#include <cstring>
#include <string.h> // memmem

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>

namespace {

__attribute__((target("avx2"))) std::ptrdiff_t FindBytesAvx2(const std::uint8_t *data, std::size_t size,
                                                              std::string_view needle)
{
    // The caller has already ruled out an empty needle, so last is never wrapped around.
    const std::size_t last = needle.size() - 1;
    const __m256i first = _mm256_set1_epi8(needle.front());
    const __m256i final = _mm256_set1_epi8(needle.back());
    std::size_t at = 0;
    // Positions at..at+31 start a candidate when their byte is the first
    // and the byte `last` further on is the last.
    for (; at + last + 32 <= size; at += 32) {
        const __m256i starts = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(data + at));
        // The loop condition keeps this load, which ends at at + last + 31, inside size.
        const __m256i ends = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(data + at + last));
        std::uint32_t candidates = std::uint32_t(_mm256_movemask_epi8(
            _mm256_and_si256(_mm256_cmpeq_epi8(starts, first), _mm256_cmpeq_epi8(ends, final))));
        for (; candidates; candidates &= candidates - 1) {
            const std::size_t candidate = at + std::size_t(__builtin_ctz(candidates));
            // Only the inner bytes are compared, since the outer two already match; for "abc",
            // last is 2 and one byte is compared, and a one-byte needle compares none.
            if (std::memcmp(data + candidate + 1, needle.data() + 1, last > 0 ? last - 1 : 0) == 0)
                return std::ptrdiff_t(candidate);
        }
    }
    // Fewer than last + 32 bytes are left, so memmem finishes from at, and no position before at
    // has matched.
    const void *found = memmem(data + at, size - at, needle.data(), needle.size());
    return found ? static_cast<const std::uint8_t *>(found) - data : -1;
}

} // namespace
#endif

std::ptrdiff_t FindBytes(const std::uint8_t *data, std::size_t size, std::string_view needle)
{
    if (needle.empty())
        return 0;
    if (size < needle.size())
        return -1;
#if defined(__x86_64__) || defined(__i386__)
    // This query runs at each call rather than being cached.
    if (ByteScanPathAvailable(TByteScanPath::Avx2))
        return FindBytesAvx2(data, size, needle);
#endif
    const void *found = memmem(data, size, needle.data(), needle.size());
    return found ? static_cast<const std::uint8_t *>(found) - data : -1;
}
