#include "hexfiledetach.h"

#include "leasedfile.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <sys/mman.h>

namespace {

// One piece: a few milliseconds of copying on the control's thread.
constexpr std::int64_t kPiece = std::int64_t(2) << 20;
// Pieces prepared ahead of Adopt; they are extra memory until adopted.
constexpr std::size_t kAhead = 1;
// How often a thread that has not started looks for a waiting writer.
constexpr std::chrono::milliseconds kWriterCheck{50};
// How long a thread that could not have memory waits before it tries again.
constexpr std::chrono::milliseconds kRetry{100};

} // namespace

THexFileDetach::THexFileDetach(std::unique_ptr<TLeasedFile> file, Byte *block, std::int64_t length,
                               std::function<void()> ready)
    : FFile(std::move(file)), FLength(length), FGuard(block, length, FFile->Handle()), FReady(std::move(ready)),
      FThread([this] { Run(); })
{
}

THexFileDetach::~THexFileDetach()
{
    {
        const std::lock_guard lock(FMutex);
        FStop = true;
    }
    FWake.notify_all();
    FThread.join();
    for (const TPiece &piece : FPieces)
        munmap(piece.Memory, std::size_t(piece.Length));
}

void THexFileDetach::Start()
{
    {
        const std::lock_guard lock(FMutex);
        FStarted = true;
    }
    FWake.notify_all();
}

bool THexFileDetach::WaitForStart()
{
    std::unique_lock lock(FMutex);
    while (!FStarted && !FStop) {
        if (!FWake.wait_for(lock, kWriterCheck, [this] { return FStarted || FStop; }) && FFile->BreakPending())
            break;
    }
    return !FStop;
}

Byte *THexFileDetach::PreparePiece(std::int64_t length)
{
    for (;;) {
        void *memory = mmap(nullptr, std::size_t(length), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (memory != MAP_FAILED) {
            // Faulting the pages in here spares the control's thread.
            if (madvise(memory, std::size_t(length), MADV_POPULATE_WRITE) == 0 || errno == EINVAL)
                return static_cast<Byte *>(memory);
            munmap(memory, std::size_t(length));
        }
        // Out of memory: the lease stays, so writers wait; try again later.
        std::unique_lock lock(FMutex);
        if (FWake.wait_for(lock, kRetry, [this] { return FStop; }))
            return nullptr;
    }
}

void THexFileDetach::Run()
{
    if (!WaitForStart())
        return;
    for (std::int64_t offset = 0; offset < FLength; offset += kPiece) {
        {
            std::unique_lock lock(FMutex);
            FWake.wait(lock, [this] { return FStop || FPieces.size() < kAhead; });
            if (FStop)
                return;
        }
        const std::int64_t length = std::min(kPiece, FLength - offset);
        Byte *memory = PreparePiece(length);
        if (memory == nullptr)
            return;
        {
            const std::lock_guard lock(FMutex);
            FPieces.push_back({offset, length, memory});
        }
        FWake.notify_all();
        FReady();
    }
}

void THexFileDetach::Adopt(Byte *block)
{
    // A change seen before a copy may be in it; one made after the last
    // copy is not, and the lease ends with that copy.
    if (!FDone && !FFileChanged)
        FFileChanged = FFile->ChangedSinceTaken();
    for (;;) {
        TPiece piece{};
        {
            const std::lock_guard lock(FMutex);
            if (FPieces.empty() || FFailed)
                return;
            piece = FPieces.front();
            FPieces.pop_front();
        }
        FWake.notify_all();
        std::memcpy(piece.Memory, block + piece.Offset, std::size_t(piece.Length));
        if (mremap(piece.Memory, std::size_t(piece.Length), std::size_t(piece.Length), MREMAP_MAYMOVE | MREMAP_FIXED,
                   block + piece.Offset)
            == MAP_FAILED) {
            // The file's pages stay in place, and so does the lease.
            munmap(piece.Memory, std::size_t(piece.Length));
            const std::lock_guard lock(FMutex);
            FFailed = true;
            return;
        }
        FAdopted += piece.Length;
        FGuard.Narrow(FAdopted);
        if (FAdopted >= FLength) {
            Finish();
            return;
        }
    }
}

void THexFileDetach::Finish()
{
    if (!FFileChanged)
        FFileChanged = FFile->ChangedSinceTaken();
    FFile->Release();
    FDone = true;
}

void THexFileDetach::Wait(Byte *block)
{
    Start();
    while (!FDone) {
        std::unique_lock lock(FMutex);
        FWake.wait(lock, [this] { return !FPieces.empty() || FFailed; });
        if (FFailed)
            return;
        lock.unlock();
        Adopt(block);
    }
}
