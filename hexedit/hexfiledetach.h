// Makes a mapped file's part of the document the document's own memory, in
// the background, and then gives the file's lease back.
//
// A document opened by mapping its file starts out sharing the file's
// cached pages. Pages of a file mapping stay tied to the file even once
// written (the system drops them when the file is truncated), so the file's
// part of the block is replaced, piece by piece, by anonymous memory
// holding the same bytes. A thread takes and faults in the new memory,
// which is the slow part; the control's thread then copies the current
// bytes into it and moves it into place (Adopt), so that no edit made
// meanwhile can be lost. Until the last piece is in place, the file stays
// under its read lease, which makes writers wait.
//
// The thread waits for Start, so that it does not compete with the first
// scans and paint of the new document; it starts on its own as soon as a
// writer is waiting for the lease.
#pragma once

#include "types.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

class TLeasedFile;

class THexFileDetach {
public:
    // Takes over the lease of file, whose bytes are mapped at the start of
    // a block; length is the mapped part, whole pages. ready is called from
    // the thread whenever pieces wait for Adopt.
    THexFileDetach(std::unique_ptr<TLeasedFile> file, std::int64_t length, std::function<void()> ready);
    // Stops the thread and gives the lease back: the block is about to go.
    ~THexFileDetach();
    THexFileDetach(const THexFileDetach &) = delete;
    THexFileDetach &operator=(const THexFileDetach &) = delete;

    // Lets the thread begin.
    void Start();
    // Moves the pieces prepared so far into the block at block, each with
    // the block's current bytes; gives the lease back after the last one.
    void Adopt(Byte *block);
    // Whether the block holds no page of the file and the lease is given back.
    bool Done() const { return FDone; }
    // Starts, and adopts pieces as they come until Done or the thread fails.
    void Wait(Byte *block);

private:
    struct TPiece {
        std::int64_t Offset;
        std::int64_t Length;
        Byte *Memory;
    };

    void Run();
    // Waits for Start, a writer, or the end; false at the end.
    bool WaitForStart();
    // The next piece's new memory, faulted in; null when the thread ends.
    Byte *PreparePiece(std::int64_t length);

    std::unique_ptr<TLeasedFile> FFile;
    std::int64_t FLength;
    std::function<void()> FReady;
    std::int64_t FAdopted = 0; // the control's thread only
    bool FDone = false;        // the control's thread only

    std::mutex FMutex;
    std::condition_variable FWake;
    bool FStarted = false;
    bool FStop = false;
    bool FFailed = false;
    std::deque<TPiece> FPieces;
    std::thread FThread;
};
