// Searching a large range in chunks on several threads at once, with the
// answer one thread would give: the chunks are taken in the order of the
// search, and the first chunk in that order that holds an answer gives it.
// A thread takes no chunk after one that has answered, so at most a chunk
// per thread is searched in vain.
#pragma once

#include <atomic>
#include <cstddef>
#include <thread>
#include <vector>

struct TChunking {
    std::size_t From = std::size_t(64) << 20; // ranges this long or longer are split
    std::size_t Chunk = std::size_t(16) << 20;
    unsigned Threads = 0;                     // 0: as many as the processor runs, up to 8
};

// The chunking of the UTF-8 scans; the tests make the chunks small.
TChunking Utf8Chunking();
void SetUtf8Chunking(const TChunking &chunking);

// How many threads to search [from, to) on: 1 when it is not split.
unsigned ChunkThreads(const TChunking &chunking, std::size_t from, std::size_t to);

// Runs work() on this thread and threads - 1 others, and waits for all.
template <class Work>
void RunOnThreads(unsigned threads, const Work &work)
{
    std::vector<std::jthread> helpers;
    for (unsigned t = 1; t < threads; ++t)
        helpers.emplace_back(work);
    work();
}

// search(first, last) for the chunks of [from, to), from the first chunk on
// (forward) or from the last; the first answer (>= 0) in that order, or -1.
template <class Search>
std::ptrdiff_t SearchChunks(std::size_t from, std::size_t to, bool forward, const TChunking &chunking,
                            const Search &search)
{
    const unsigned threads = ChunkThreads(chunking, from, to);
    if (threads < 2)
        return search(from, to);
    const std::size_t count = (to - from + chunking.Chunk - 1) / chunking.Chunk;
    std::vector<std::ptrdiff_t> results(count, -1);
    std::atomic<std::size_t> next{0}, answered{count};
    const auto work = [&] {
        for (;;) {
            const std::size_t k = next.fetch_add(1);
            if (k >= count || k > answered.load())
                return;
            const std::size_t chunk = forward ? k : count - 1 - k;
            const std::size_t first = from + chunk * chunking.Chunk;
            const std::size_t last = to - first > chunking.Chunk ? first + chunking.Chunk : to;
            results[k] = search(first, last);
            if (results[k] >= 0) {
                std::size_t known = answered.load();
                while (k < known && !answered.compare_exchange_weak(known, k)) {
                }
            }
        }
    };
    RunOnThreads(threads, work);
    for (const std::ptrdiff_t result : results)
        if (result >= 0)
            return result;
    return -1;
}

// The sum of count(first, last) over the chunks of [from, to).
template <class Count>
std::size_t CountChunks(std::size_t from, std::size_t to, const TChunking &chunking, const Count &count)
{
    const unsigned threads = ChunkThreads(chunking, from, to);
    if (threads < 2)
        return count(from, to);
    const std::size_t chunks = (to - from + chunking.Chunk - 1) / chunking.Chunk;
    std::atomic<std::size_t> next{0}, total{0};
    const auto work = [&] {
        for (std::size_t k = next.fetch_add(1); k < chunks; k = next.fetch_add(1)) {
            const std::size_t first = from + k * chunking.Chunk;
            total += count(first, to - first > chunking.Chunk ? first + chunking.Chunk : to);
        }
    };
    RunOnThreads(threads, work);
    return total.load();
}
