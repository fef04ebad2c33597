/*
 * Keeps bytes in an anonymous private memory mapping. Reserve maps or remaps it in whole pages,
 * Room grows it when needed, and Append copies into the space Room returns. Moves hand the mapping
 * over and leave the source empty, and the destructor unmaps it.
 */
#include "bytebuffer.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

#include <sys/mman.h>
#include <unistd.h>

namespace {
constexpr std::size_t HugePageThreshold = std::size_t(2) << 20;
}

TByteBuffer::~TByteBuffer()
{
    if (FData)
        munmap(FData, FCapacity);
}

TByteBuffer::TByteBuffer(TByteBuffer &&other) noexcept
    : FData(std::exchange(other.FData, nullptr)), FSize(std::exchange(other.FSize, 0)),
      FCapacity(std::exchange(other.FCapacity, 0))
{
}

TByteBuffer &TByteBuffer::operator=(TByteBuffer &&other) noexcept
{
    if (this != &other) {
        // Moving the old content into a temporary unmaps it when the temporary goes out of scope.
        TByteBuffer old(std::move(*this));
        FData = std::exchange(other.FData, nullptr);
        FSize = std::exchange(other.FSize, 0);
        FCapacity = std::exchange(other.FCapacity, 0);
    }
    return *this;
}

// Mapped memory: large blocks are offered to the kernel for huge pages (the
// first write to each 4 KiB page would otherwise dominate writing a big
// document), and growth remaps instead of copying.
void TByteBuffer::Reserve(std::size_t capacity)
{
    if (capacity <= FCapacity)
        return;
    static const std::size_t page = std::size_t(sysconf(_SC_PAGESIZE));
    // Rounds up to whole pages: with 4096-byte pages, 5000 becomes 8192.
    capacity = (capacity + page - 1) / page * page;
    void *block = FData ? mremap(FData, FCapacity, capacity, MREMAP_MAYMOVE)
                        : mmap(nullptr, capacity, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (block == MAP_FAILED)
        throw std::bad_alloc();
    if (capacity >= HugePageThreshold)
        madvise(block, capacity, MADV_HUGEPAGE);
    FData = static_cast<std::uint8_t *>(block);
    FCapacity = capacity;
}

void TByteBuffer::Clear()
{
    FSize = 0;
}

void TByteBuffer::Append(const std::uint8_t *data, std::size_t size)
{
    // Skipping an empty append means it never maps memory.
    if (size == 0)
        return;
    std::memcpy(Room(size), data, size);
    FSize += size;
}

void TByteBuffer::Append(std::string_view text)
{
    Append(reinterpret_cast<const std::uint8_t *>(text.data()), text.size());
}

std::uint8_t *TByteBuffer::Room(std::size_t count)
{
    if (count > FCapacity - FSize)
        Reserve(std::max(FSize + count, FCapacity + FCapacity / 2));
    return FData + FSize;
}
