#include "hexundostorage.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {
// A storage shorter than the smallest record holds no record.
constexpr std::int64_t kSmallestRecord = 30;
} // namespace

THexUndoStorage::THexUndoStorage(TCustomHexEditor *editor) : FOwnerEditor(editor)
{
    Reset();
}

THexUndoStorage::~THexUndoStorage()
{
    Reset();
}

std::int64_t THexUndoStorage::Read(void *buffer, std::int64_t count)
{
    const std::int64_t size = Size();
    if (count <= 0 || FPosition < 0 || FPosition >= size)
        return 0;
    const std::int64_t done = std::min(count, size - FPosition);
    std::memcpy(buffer, FData.data() + FPosition, std::size_t(done));
    FPosition += done;
    return done;
}

std::int64_t THexUndoStorage::Write(const void *buffer, std::int64_t count)
{
    if (count <= 0 || FPosition < 0)
        return 0;
    const std::int64_t end = FPosition + count;
    if (end > Size())
        SetSize(end);
    std::memcpy(FData.data() + FPosition, buffer, std::size_t(count));
    FPosition = end;
    return count;
}

void THexUndoStorage::SetSize(std::int64_t size)
{
    if (size < 0)
        throw EStreamError(QStringLiteral("Stream write error"));
    if (size == 0) {
        std::vector<unsigned char>().swap(FData); // give the memory back
    } else {
        try {
            FData.resize(std::size_t(size));
        } catch (const std::bad_alloc &) {
            throw EOutOfMemory(QStringLiteral("Out of memory: the undo storage cannot grow to %1 bytes").arg(size));
        } catch (const std::length_error &) {
            throw EOutOfMemory(QStringLiteral("Out of memory: the undo storage cannot grow to %1 bytes").arg(size));
        }
    }
    if (FPosition > size)
        FPosition = size;
    if (size < kSmallestRecord)
        FRecordCount = 0;
}

int THexUndoStorage::BeginUpdate()
{
    return ++FSuspendCount;
}

int THexUndoStorage::EndUpdate()
{
    FSuspendCount = std::max(FSuspendCount - 1, 0);
    return FSuspendCount;
}

void THexUndoStorage::Reset()
{
    SetSize(0);
    FRecordCount = 0;
    FSuspendCount = 0;
}
