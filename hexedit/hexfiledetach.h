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
// Until then another program that outlasts the lease (the system lets a
// writer through after its break time, however long this program was
// stopped) can still reach the file's pages: a guard puts zeros in place
// of the pages it cut off, and the file's state is compared with the one
// under which the lease was taken, so that both are told, never silent.
//
// The thread waits for Start, so that it does not compete with the first
// scans and paint of the new document; it starts on its own as soon as a
// writer is waiting for the lease.
#pragma once

#include "mappedfileguard.h"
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
    // Takes over the lease of file, whose bytes are mapped at block; length
    // is the mapped part, whole pages. ready is called from the thread
    // whenever pieces wait for Adopt.
    THexFileDetach(std::unique_ptr<TLeasedFile> file, Byte *block, std::int64_t length, std::function<void()> ready);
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
    // Whether bus errors on the mapping are caught; without that the file
    // must not be mapped.
    bool Guarded() const { return FGuard.Active(); }
    // The block's bytes that could not be read from the file and are zero.
    TMappedFileGuard::TReplaced Unreadable() const { return FGuard.Replaced(); }
    // Whether another program changed the file while the block mapped it,
    // as far as seen by the last Adopt.
    bool FileChanged() const { return FFileChanged; }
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
    // Gives the lease back once the last piece is in place.
    void Finish();

    std::unique_ptr<TLeasedFile> FFile;
    std::int64_t FLength;
    TMappedFileGuard FGuard;
    std::function<void()> FReady;
    std::int64_t FAdopted = 0;  // the control's thread only
    bool FDone = false;         // the control's thread only
    bool FFileChanged = false;  // the control's thread only

    std::mutex FMutex;
    std::condition_variable FWake;
    bool FStarted = false;
    bool FStop = false;
    bool FFailed = false;
    std::deque<TPiece> FPieces;
    std::thread FThread;
};
