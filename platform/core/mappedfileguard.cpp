#include "mappedfileguard.h"

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <limits>
#include <mutex>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// One guarded range. Only lock-free atomics: the handler reads them.
struct TSlot {
    std::atomic<bool> Used{false};
    std::atomic<std::uintptr_t> Start{0}; // 0 while the slot guards nothing
    std::atomic<std::int64_t> Length{0};
    std::atomic<std::int64_t> From{0}; // the guarded part begins here
    std::atomic<int> Handle{-1};
    std::atomic<std::int64_t> First{0};
    std::atomic<std::int64_t> End{0};
};

// More documents than this mapped at once are read instead.
constexpr std::size_t kSlots = 64;
std::array<TSlot, kSlots> gSlots;
struct sigaction gPrevious {};
std::int64_t gPageSize = 4096;
std::once_flag gInstalled;

void RecordReplaced(TSlot &slot, std::int64_t first, std::int64_t end)
{
    std::int64_t known = slot.First.load();
    while (first < known && !slot.First.compare_exchange_weak(known, first)) {
    }
    known = slot.End.load();
    while (end > known && !slot.End.compare_exchange_weak(known, end)) {
    }
}

// Puts zero-filled memory over the unreadable page at offset of the slot's
// range; true when the access can go on.
bool ReplaceUnreadable(TSlot &slot, std::uintptr_t start, std::int64_t offset)
{
    const std::int64_t length = slot.Length.load();
    std::int64_t end = offset + gPageSize;
    // Past the file's end every page faults: they go at once, up to memory
    // replaced before (which may hold edits since). A page inside the file
    // that cannot be read (a disk error) goes alone.
    struct stat st {};
    if (fstat(slot.Handle.load(), &st) == 0 && offset >= std::int64_t(st.st_size)) {
        const std::int64_t first = slot.First.load();
        if (offset < first)
            end = first < length ? first : length;
        else if (offset >= slot.End.load())
            end = length;
    }
    end = end < length ? end : length;
    void *at = reinterpret_cast<void *>(start + std::uintptr_t(offset));
    if (mmap(at, std::size_t(end - offset), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0)
        == MAP_FAILED)
        return false;
    RecordReplaced(slot, offset, end);
    return true;
}

void OnBusError(int signal, siginfo_t *info, void *context)
{
    const int savedErrno = errno;
    const auto address = reinterpret_cast<std::uintptr_t>(info->si_addr);
    if (info->si_code > 0) { // raised by a fault, not sent
        for (TSlot &slot : gSlots) {
            const std::uintptr_t start = slot.Start.load(std::memory_order_acquire);
            if (start == 0 || address < start)
                continue;
            const std::int64_t offset = std::int64_t(address - start) / gPageSize * gPageSize;
            if (offset >= slot.From.load() / gPageSize * gPageSize && offset < slot.Length.load()
                && ReplaceUnreadable(slot, start, offset)) {
                errno = savedErrno;
                return; // the access is made again, now on the new memory
            }
        }
    }
    // Not ours: the handler from before takes this fault and the ones after.
    sigaction(SIGBUS, &gPrevious, nullptr);
    if (info->si_code <= 0)
        raise(signal);
    static_cast<void>(context);
    errno = savedErrno;
}

void Install()
{
    gPageSize = sysconf(_SC_PAGESIZE);
    struct sigaction action {};
    action.sa_sigaction = OnBusError;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    sigaction(SIGBUS, &action, &gPrevious);
}

} // namespace

TMappedFileGuard::TMappedFileGuard(void *address, std::int64_t length, int handle)
{
    static_assert(std::atomic<std::uintptr_t>::is_always_lock_free && std::atomic<std::int64_t>::is_always_lock_free);
    std::call_once(gInstalled, Install);
    for (std::size_t i = 0; i < kSlots; ++i) {
        bool expected = false;
        if (!gSlots[i].Used.compare_exchange_strong(expected, true))
            continue;
        TSlot &slot = gSlots[i];
        slot.Length = length;
        slot.From = 0;
        slot.Handle = handle;
        slot.First = std::numeric_limits<std::int64_t>::max();
        slot.End = 0;
        slot.Start.store(reinterpret_cast<std::uintptr_t>(address), std::memory_order_release);
        FSlot = int(i);
        return;
    }
}

TMappedFileGuard::~TMappedFileGuard()
{
    if (FSlot < 0)
        return;
    gSlots[std::size_t(FSlot)].Start.store(0, std::memory_order_release);
    gSlots[std::size_t(FSlot)].Used = false;
}

void TMappedFileGuard::Narrow(std::int64_t offset)
{
    if (FSlot >= 0)
        gSlots[std::size_t(FSlot)].From = offset;
}

TMappedFileGuard::TReplaced TMappedFileGuard::Replaced() const
{
    if (FSlot < 0)
        return {};
    const TSlot &slot = gSlots[std::size_t(FSlot)];
    return {slot.First.load(), slot.End.load()};
}
