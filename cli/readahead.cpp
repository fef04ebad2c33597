/*
 * Reads the handle on its own thread into a ring of buffers, each a headroom then a chunk, handed
 * out in the order read. Run fills a free buffer outside the lock and publishes it by raising
 * FFilled. Take hands chunks out by FTaken and Release frees the oldest by FReleased. All three
 * counters are guarded by FLock and signalled on FChanged.
 */
#include "readahead.h"

#include <cerrno>
#include <unistd.h>

TReadAhead::TReadAhead(int handle, std::size_t chunkSize, std::size_t headroom, std::size_t count)
    : FHandle(handle), FChunkSize(chunkSize), FHeadroom(headroom), FCount(count < 2 ? 2 : count),
      FMemory(new std::uint8_t[FCount * (headroom + chunkSize)]), FChunks(new TChunk[FCount])
{
    FThread = std::thread([this] { Run(); });
}

TReadAhead::~TReadAhead()
{
    {
        const std::lock_guard<std::mutex> lock(FLock);
        FStop = true;
    }
    FChanged.notify_all();
    FThread.join();
}

void TReadAhead::Run()
{
    for (std::uint64_t next = 0;; ++next) {
        {
            // A buffer is free once the chunk read into it before was given
            // back.
            std::unique_lock<std::mutex> lock(FLock);
            FChanged.wait(lock, [&] { return FStop || next - FReleased < FCount; });
            if (FStop)
                return;
        }
        TChunk chunk;
        // With headroom 16, chunk size 4096 and count 3, chunk 4 goes to buffer 1, and its Data
        // starts at 1 * 4112 + 16 = 4128.
        chunk.Data = FMemory.get() + (next % FCount) * (FHeadroom + FChunkSize) + FHeadroom;
        for (;;) {
            const ssize_t got = read(FHandle, chunk.Data, FChunkSize);
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0)
                chunk.Error = errno;
            else
                chunk.Size = std::size_t(got);
            break;
        }
        // A failed read also leaves Size 0, so an error ends the stream just as the end of the
        // file does.
        const bool last = chunk.Size == 0;
        {
            const std::lock_guard<std::mutex> lock(FLock);
            FChunks[next % FCount] = chunk;
            FFilled = next + 1;
            FEnded = last;
        }
        FChanged.notify_all();
        if (last)
            return;
    }
}

TReadAhead::TChunk TReadAhead::Take()
{
    std::unique_lock<std::mutex> lock(FLock);
    FChanged.wait(lock, [&] { return FFilled > FTaken || FEnded; });
    if (FFilled == FTaken)
        return {};
    return FChunks[FTaken++ % FCount];
}

void TReadAhead::Release()
{
    {
        const std::lock_guard<std::mutex> lock(FLock);
        if (FReleased == FTaken)
            return;
        ++FReleased;
    }
    FChanged.notify_all();
}
