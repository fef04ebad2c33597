// A regular file read front to back by a thread of its own, a few chunks
// ahead of the one who uses them: the copy that read() makes of each chunk
// is done on one processor while the chunk before it is scanned on another.
//
// Only for regular files: a read from one never waits for a writer, so
// the thread always comes back from it and can be stopped at any time.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

class TReadAhead {
public:
    // A chunk as read: Data[0, Size), with Headroom() bytes before Data
    // that the taker may write (to put bytes kept from the chunk before in
    // front of it). Size 0 without an Error is the end of the file.
    struct TChunk {
        std::uint8_t *Data = nullptr;
        std::size_t Size = 0;
        int Error = 0; // errno of a failed read
    };

    // Starts reading the handle from its current offset, chunkSize bytes
    // at a time, into count buffers; the handle stays the caller's and must
    // stay open as long as this lives.
    TReadAhead(int handle, std::size_t chunkSize, std::size_t headroom, std::size_t count = 3);
    // Stops the thread (after the read it is in) and waits for it.
    ~TReadAhead();
    TReadAhead(const TReadAhead &) = delete;
    TReadAhead &operator=(const TReadAhead &) = delete;

    // The next chunk, waiting for it if need be; it stays the taker's until
    // given back with Release. Nothing after the end or an error.
    TChunk Take();
    // Gives the oldest chunk taken and not yet given back to the thread,
    // which may then read into it again.
    void Release();
    std::size_t Headroom() const { return FHeadroom; }

private:
    void Run();

    const int FHandle;
    const std::size_t FChunkSize;
    const std::size_t FHeadroom;
    const std::size_t FCount;
    std::unique_ptr<std::uint8_t[]> FMemory; // the buffers, each headroom first
    std::unique_ptr<TChunk[]> FChunks;       // what each buffer holds

    std::mutex FLock;
    std::condition_variable FChanged;
    // Chunks counted from the start: filled by the thread, taken, and given
    // back; chunk n is in buffer n % count.
    std::uint64_t FFilled = 0;
    std::uint64_t FTaken = 0;
    std::uint64_t FReleased = 0;
    bool FEnded = false; // the thread read the end, or failed
    bool FStop = false;
    std::thread FThread;
};
