#include "hexmemorystream.h"

#include "hexeditor_types.h"
#include "hexfiledetach.h"
#include "leasedfile.h"

#include <algorithm>
#include <cstring>
#include <sys/mman.h>

namespace {

constexpr std::int64_t kPage = 4096;
constexpr std::int64_t kMinGap = std::int64_t(1) << 20;
constexpr std::int64_t kMaxGap = std::int64_t(16) << 20;

std::int64_t RoundUp(std::int64_t value, std::int64_t unit)
{
    return (value + unit - 1) / unit * unit;
}

std::int64_t RoundDown(std::int64_t value, std::int64_t unit)
{
    return value / unit * unit;
}

// The room a growing gap gets beyond what is asked for: a 64th of the
// document, within limits, so that growth (which moves the bytes after the
// gap) is rare while the memory it holds stays small.
std::int64_t GapReserve(std::int64_t size)
{
    return RoundUp(std::clamp(size / 64, kMinGap, kMaxGap), kPage);
}

[[noreturn]] void RaiseOutOfMemory(std::int64_t size)
{
    throw EOutOfMemory(QStringLiteral("Out of memory: %1 bytes of data cannot be held").arg(size));
}

[[noreturn]] void RaiseTooLarge(std::int64_t size)
{
    throw EHexEditor(QStringLiteral("The document would be too large: %1 bytes, more than the %2 bytes a "
                                    "document can hold")
                         .arg(size)
                         .arg(THexMemoryStream::MaxSize));
}

[[noreturn]] void RaiseOutOfBounds()
{
    throw EHexEditor(QStringLiteral("Data position/length out of data bounds"));
}

// Faults in the pages of a range in one call instead of one trap per page
// when the bytes are first written. Advice only: failure is harmless.
void Populate(Byte *memory, std::int64_t from, std::int64_t to)
{
    const std::int64_t first = RoundDown(from, kPage);
    const std::int64_t last = RoundUp(to, kPage);
    if (last - first >= kMinGap)
        madvise(memory + first, std::size_t(last - first), MADV_POPULATE_WRITE);
}

} // namespace

THexMemoryStream::THexMemoryStream() = default;

THexMemoryStream::~THexMemoryStream()
{
    Release();
}

void THexMemoryStream::Release()
{
    FDetach.reset(); // before the mapping it works on goes
    if (FMemory != nullptr)
        munmap(FMemory, std::size_t(FReserved > 0 ? FReserved : FCapacity));
    FMemory = nullptr;
    FCapacity = FSize = FGapStart = FGapEnd = FReserved = FFileBytes = 0;
}

bool THexMemoryStream::MapFile(std::unique_ptr<TLeasedFile> file, std::function<void()> piecesReady)
{
    Release();
    const std::int64_t size = file->Size();
    if (size <= 0 || size > MaxSize)
        return false;
    const std::int64_t reserved = RoundUp(MaxSize + kMaxGap + kPage, kPage);
    void *block = mmap(nullptr, std::size_t(reserved), PROT_READ | PROT_WRITE,
                       MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (block == MAP_FAILED)
        return false;
    auto *memory = static_cast<Byte *>(block);
    const std::int64_t fileBytes = RoundUp(size, kPage);
    if (mmap(memory, std::size_t(size), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_FIXED, file->Handle(), 0)
        == MAP_FAILED) {
        munmap(memory, std::size_t(reserved));
        return false;
    }
    FMemory = memory;
    FReserved = reserved;
    FFileBytes = fileBytes;
    FSize = FGapStart = size;
    FCapacity = FGapEnd = std::min(reserved, RoundUp(size + GapReserve(size), kPage));
    FPosition = 0;
    FDetach = std::make_unique<THexFileDetach>(std::move(file), memory, fileBytes, std::move(piecesReady));
    // Unguarded, a file cut short by another program would end the
    // program at the next read of its pages: read it instead.
    if (!FDetach->Guarded()) {
        Release();
        return false;
    }
    return true;
}

std::int64_t THexMemoryStream::PositionOfOffset(std::int64_t offset) const
{
    if (offset < FGapStart)
        return offset;
    return offset < FGapEnd ? FGapStart : std::min(offset - GapLength(), FSize);
}

THexMemoryStream::TFileTrouble THexMemoryStream::FileTrouble() const
{
    TFileTrouble trouble;
    if (!FDetach)
        return trouble;
    trouble.Changed = FDetach->FileChanged();
    const TMappedFileGuard::TReplaced replaced = FDetach->Unreadable();
    if (!replaced.Empty()) {
        trouble.UnreadableFirst = PositionOfOffset(replaced.First);
        trouble.UnreadableEnd = PositionOfOffset(replaced.End);
    }
    return trouble;
}

bool THexMemoryStream::FileDetached() const
{
    return !FDetach || FDetach->Done();
}

void THexMemoryStream::EnterFilePages(std::int64_t position, std::int64_t count)
{
    const std::int64_t first = RoundDown(position, kPage);
    const std::int64_t last = std::min(RoundUp(position + count, kPage), FFileBytes);
    if (last <= first)
        return;
    // One request maps the range's pages (advice only: failure is harmless).
    madvise(FMemory + first, std::size_t(last - first), MADV_POPULATE_READ);
    // On a virtual machine the first access to each page may still stop
    // for the host; reading a byte of each here puts that wait inside the
    // load, where its progress is shown, instead of in the scans after it.
    Byte sum = 0;
    for (std::int64_t page = first; page < last; page += kPage)
        sum ^= *static_cast<volatile Byte *>(FMemory + page);
    static_cast<void>(sum);
}

void THexMemoryStream::StartFileDetach()
{
    if (FDetach)
        FDetach->Start();
}

void THexMemoryStream::AdoptFilePieces()
{
    if (FDetach)
        FDetach->Adopt(FMemory);
}

void THexMemoryStream::WaitFileDetached()
{
    if (FDetach)
        FDetach->Wait(FMemory);
}

void THexMemoryStream::ReleasePages(std::int64_t first, std::int64_t last)
{
    // Pages that still map the file would map it again, not give memory
    // back; they are replaced by the document's own memory first.
    if (!FileDetached())
        first = std::max(first, FFileBytes);
    if (last > first)
        madvise(FMemory + first, std::size_t(last - first), MADV_DONTNEED);
}

void THexMemoryStream::CheckRange(std::int64_t position, std::int64_t count) const
{
    // A negative count is refused as well: copying it would run away.
    if (position < 0 || count < 0 || position + count > FSize)
        RaiseOutOfBounds();
}

void THexMemoryStream::MoveGapTo(std::int64_t position)
{
    if (position < FGapStart) {
        const std::int64_t distance = FGapStart - position;
        std::memmove(FMemory + FGapEnd - distance, FMemory + position, std::size_t(distance));
        FGapStart -= distance;
        FGapEnd -= distance;
    } else if (position > FGapStart) {
        const std::int64_t distance = position - FGapStart;
        std::memmove(FMemory + FGapStart, FMemory + FGapEnd, std::size_t(distance));
        FGapStart += distance;
        FGapEnd += distance;
    }
}

void THexMemoryStream::ReserveGap(std::int64_t count)
{
    if (GapLength() >= count)
        return;
    const std::int64_t after = AfterLength();
    std::int64_t capacity = RoundUp(FSize + count + GapReserve(FSize + count), kPage);
    if (FReserved > 0) { // a mapped block has its room already
        capacity = std::min(capacity, FReserved);
        std::memmove(FMemory + capacity - after, FMemory + FGapEnd, std::size_t(after));
        FCapacity = capacity;
        FGapEnd = capacity - after;
        return;
    }
    void *memory = FMemory == nullptr
                       ? mmap(nullptr, std::size_t(capacity), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0)
                       : mremap(FMemory, std::size_t(FCapacity), std::size_t(capacity), MREMAP_MAYMOVE);
    if (memory == MAP_FAILED)
        RaiseOutOfMemory(capacity);
    FMemory = static_cast<Byte *>(memory);
    // The bytes after the gap go to the new end of the block.
    std::memmove(FMemory + capacity - after, FMemory + FGapEnd, std::size_t(after));
    FCapacity = capacity;
    FGapEnd = capacity - after;
}

void THexMemoryStream::TrimGap()
{
    const std::int64_t first = RoundUp(FGapStart + GapReserve(FSize), kPage);
    const std::int64_t last = RoundDown(FGapEnd, kPage);
    if (last - first >= kMinGap)
        ReleasePages(first, last);
}

void THexMemoryStream::SetSize(std::int64_t size)
{
    if (size < 0)
        throw EStreamError(QStringLiteral("Stream write error"));
    if (size > MaxSize)
        RaiseTooLarge(size);
    if (size == 0) {
        Release();
    } else if (size < FSize) {
        MoveGapTo(size);
        FGapEnd = FCapacity;
        FSize = size;
        const std::int64_t capacity = RoundUp(size + GapReserve(size), kPage);
        if (capacity * 2 < FCapacity && FReserved > 0) { // the block stays; its pages go
            ReleasePages(capacity, FCapacity);
            FCapacity = FGapEnd = capacity;
        } else if (capacity * 2 < FCapacity) { // give back most of a block that shrank
            void *memory = mremap(FMemory, std::size_t(FCapacity), std::size_t(capacity), MREMAP_MAYMOVE);
            if (memory != MAP_FAILED) {
                FMemory = static_cast<Byte *>(memory);
                FCapacity = FGapEnd = capacity;
            }
        }
    } else if (size > FSize) {
        const std::int64_t added = size - FSize;
        MoveGapTo(FSize);
        ReserveGap(added);
        Populate(FMemory, FGapStart, FGapStart + added);
        FGapStart += added;
        FSize = size;
    }
    if (FPosition > FSize)
        FPosition = FSize;
}

void THexMemoryStream::Reserve(std::int64_t size)
{
    if (size > MaxSize)
        RaiseTooLarge(size);
    if (size > FSize)
        ReserveGap(size - FSize);
}

TDocumentSpans THexMemoryStream::Range(std::int64_t position, std::int64_t count) const
{
    CheckRange(position, count);
    if (position >= FGapStart)
        return {TByteSpan{FMemory + FGapEnd + (position - FGapStart), std::size_t(count)}, TByteSpan{}};
    const std::int64_t before = std::min(count, FGapStart - position);
    return {TByteSpan{FMemory + position, std::size_t(before)},
            TByteSpan{FMemory + FGapEnd, std::size_t(count - before)}};
}

void THexMemoryStream::CopyOut(std::int64_t position, void *buffer, std::int64_t count) const
{
    auto *target = static_cast<Byte *>(buffer);
    for (const TByteSpan &piece : Range(position, count)) {
        if (piece.Size != 0)
            std::memcpy(target, piece.Data, piece.Size);
        target += piece.Size;
    }
}

void THexMemoryStream::CopyIn(std::int64_t position, const void *buffer, std::int64_t count)
{
    const auto *source = static_cast<const Byte *>(buffer);
    for (const TByteSpan &piece : Range(position, count)) {
        if (piece.Size != 0)
            std::memcpy(const_cast<std::uint8_t *>(piece.Data), source, piece.Size);
        source += piece.Size;
    }
}

Byte *THexMemoryStream::ByteAddress(std::int64_t position) const
{
    CheckRange(position, 1);
    return FMemory + (position < FGapStart ? position : position + GapLength());
}

Byte *THexMemoryStream::Contiguous(std::int64_t position, std::int64_t count)
{
    CheckRange(position, count);
    const std::int64_t end = position + count;
    if (position < FGapStart && FGapStart < end)
        MoveGapTo(FGapStart - position <= end - FGapStart ? position : end);
    return FMemory + (position < FGapStart ? position : position + GapLength());
}

void THexMemoryStream::Insert(std::int64_t position, const void *buffer, std::int64_t count)
{
    if (position < 0 || position > FSize || count < 0)
        RaiseOutOfBounds();
    if (count == 0)
        return;
    if (FSize + count > MaxSize)
        RaiseTooLarge(FSize + count);
    ReserveGap(count);
    MoveGapTo(position);
    if (buffer != nullptr)
        std::memcpy(FMemory + FGapStart, buffer, std::size_t(count));
    else
        std::memset(FMemory + FGapStart, 0, std::size_t(count));
    FGapStart += count;
    FSize += count;
}

void THexMemoryStream::Remove(std::int64_t position, std::int64_t count)
{
    CheckRange(position, count);
    if (count == 0)
        return;
    // The gap swallows the range from whichever of its ends is nearer.
    const std::int64_t end = position + count;
    if (std::abs(FGapStart - position) <= std::abs(FGapStart - end)) {
        MoveGapTo(position);
        FGapEnd += count;
    } else {
        MoveGapTo(end);
        FGapStart -= count;
    }
    FSize -= count;
    if (FPosition > FSize)
        FPosition = FSize;
    // Only a large removal leaves memory worth handing back; small ones
    // (keystrokes) skip the system call.
    if (count >= kMinGap)
        TrimGap();
}

void THexMemoryStream::MoveData(std::int64_t toPos, std::int64_t fromPos, std::int64_t count)
{
    CheckRange(toPos, count);
    CheckRange(fromPos, count);
    if (count == 0)
        return;
    const std::int64_t low = std::min(toPos, fromPos);
    Byte *const base = Contiguous(low, std::max(toPos, fromPos) + count - low);
    std::memmove(base + (toPos - low), base + (fromPos - low), std::size_t(count));
}

std::int64_t THexMemoryStream::Read(void *buffer, std::int64_t count)
{
    if (count <= 0 || FPosition < 0 || FPosition >= FSize)
        return 0;
    const std::int64_t done = std::min(count, FSize - FPosition);
    CopyOut(FPosition, buffer, done);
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
    CopyIn(FPosition, buffer, count);
    FPosition = end;
    return count;
}
