#include "hexmemorystream.h"

#include "hexeditor_types.h"

#include <algorithm>
#include <cstring>
#include <sys/mman.h>

namespace {

constexpr std::int64_t kPage = 4096;
constexpr std::int64_t kHugePage = std::int64_t(2) << 20;

std::int64_t RoundUp(std::int64_t value, std::int64_t unit)
{
    return (value + unit - 1) / unit * unit;
}

// Large blocks are rounded to whole huge pages, small ones to pages.
std::int64_t RoundCapacity(std::int64_t size)
{
    return RoundUp(size, size >= kHugePage ? kHugePage : kPage);
}

[[noreturn]] void RaiseOutOfMemory(std::int64_t size)
{
    throw EOutOfMemory(QStringLiteral("Out of memory: %1 bytes of data cannot be held").arg(size));
}

void AdviseHugePages(Byte *memory, std::int64_t capacity)
{
    if (capacity >= kHugePage)
        madvise(memory, std::size_t(capacity), MADV_HUGEPAGE); // advice only; failure is harmless
}

// A fresh block whose start lies on a huge-page boundary, so that all of it
// can be backed by huge pages.
Byte *MapBlock(std::int64_t capacity)
{
    const std::int64_t slack = capacity >= kHugePage ? kHugePage : 0;
    void *mapped = mmap(nullptr, std::size_t(capacity + slack), PROT_READ | PROT_WRITE,
                        MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        return nullptr;
    auto *start = static_cast<Byte *>(mapped);
    if (slack != 0) {
        const auto address = reinterpret_cast<std::uintptr_t>(start);
        const std::int64_t head = std::int64_t(RoundUp(std::int64_t(address), kHugePage) - std::int64_t(address));
        if (head != 0)
            munmap(start, std::size_t(head));
        if (slack - head != 0)
            munmap(start + head + capacity, std::size_t(slack - head));
        start += head;
    }
    return start;
}

} // namespace

THexMemoryStream::THexMemoryStream() = default;

THexMemoryStream::~THexMemoryStream()
{
    Release();
}

void THexMemoryStream::Release()
{
    if (FMemory != nullptr)
        munmap(FMemory, std::size_t(FCapacity));
    FMemory = nullptr;
    FCapacity = 0;
}

void THexMemoryStream::Reallocate(std::int64_t capacity)
{
    Byte *memory = nullptr;
    if (FMemory == nullptr) {
        memory = MapBlock(capacity);
    } else {
        void *moved = mremap(FMemory, std::size_t(FCapacity), std::size_t(capacity), MREMAP_MAYMOVE);
        memory = moved == MAP_FAILED ? nullptr : static_cast<Byte *>(moved);
    }
    if (memory == nullptr)
        RaiseOutOfMemory(capacity);
    FMemory = memory;
    FCapacity = capacity;
    AdviseHugePages(FMemory, FCapacity);
}

void THexMemoryStream::SetSize(std::int64_t size)
{
    if (size < 0)
        throw EStreamError(QStringLiteral("Stream write error"));
    if (size > MaxSize)
        RaiseOutOfMemory(size);
    if (size == 0) {
        Release();
    } else if (size > FCapacity) {
        // The first allocation is exact (a load sets the whole size at
        // once); later growth is geometric so that repeated small inserts
        // cost amortised constant time.
        const std::int64_t wanted = FCapacity == 0 ? size : std::max(size, FCapacity + FCapacity / 2);
        Reallocate(RoundCapacity(std::min(wanted, MaxSize)));
    } else if (RoundCapacity(size) * 2 < FCapacity) {
        Reallocate(RoundCapacity(size)); // give back most of a block that shrank
    }
    FSize = size;
    if (FPosition > FSize)
        FPosition = FSize;
}

std::int64_t THexMemoryStream::Read(void *buffer, std::int64_t count)
{
    if (count <= 0 || FPosition < 0 || FPosition >= FSize)
        return 0;
    const std::int64_t done = std::min(count, FSize - FPosition);
    std::memcpy(buffer, FMemory + FPosition, std::size_t(done));
    FPosition += done;
    return done;
}

std::int64_t THexMemoryStream::Write(const void *buffer, std::int64_t count)
{
    if (count <= 0 || FPosition < 0)
        return 0;
    const std::int64_t end = FPosition + count;
    if (end > FSize)
        SetSize(end);
    std::memcpy(FMemory + FPosition, buffer, std::size_t(count));
    FPosition = end;
    return count;
}

Byte *THexMemoryStream::PointerAt(int position, int count) const
{
    // A negative count is refused as well: copying it would run away.
    if (position < 0 || count < 0 || std::int64_t(position) + count > FSize)
        throw EHexEditor(QStringLiteral("Data position/length out of data bounds"));
    return FMemory + position;
}

void THexMemoryStream::MoveData(int toPos, int fromPos, int count)
{
    Byte *target = PointerAt(toPos, count);
    const Byte *source = PointerAt(fromPos, count);
    if (count > 0)
        std::memmove(target, source, std::size_t(count));
}
