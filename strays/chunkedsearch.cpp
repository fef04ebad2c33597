/*
 * Holds the UTF-8 scans' chunking behind a mutex, handed out as a copy, and picks how many threads
 * a range gets.
 */
#include "chunkedsearch.h"

#include <algorithm>
#include <mutex>

namespace {

std::mutex ChunkingMutex;
TChunking CurrentChunking;

} // namespace

TChunking Utf8Chunking()
{
    std::lock_guard lock(ChunkingMutex);
    return CurrentChunking;
}

void SetUtf8Chunking(const TChunking &chunking)
{
    std::lock_guard lock(ChunkingMutex);
    CurrentChunking = chunking;
}

unsigned ChunkThreads(const TChunking &chunking, std::size_t from, std::size_t to)
{
    if (to <= from || to - from < chunking.From || to - from <= chunking.Chunk || chunking.Chunk == 0)
        return 1;
    const unsigned threads = chunking.Threads ? chunking.Threads : std::min(8u, std::thread::hardware_concurrency());
    const std::size_t chunks = (to - from + chunking.Chunk - 1) / chunking.Chunk;
    // At least 1, as hardware_concurrency may give 0; 100 MiB in 16 MiB chunks makes 7 chunks, so
    // 8 threads become 7.
    return unsigned(std::min<std::size_t>(std::max(threads, 1u), chunks));
}
