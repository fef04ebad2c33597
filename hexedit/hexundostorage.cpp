/*
 * Keeps change records back to back in one byte vector, read and written as a stream at FPosition,
 * with FMarks holding one entry per record and FActions counting records per user action. Records
 * are read back from the end: each ends with its size, so RecordEndingAt finds the start of the
 * newest record and Before steps to the one ending where that record starts. DropNewest and
 * SetSize keep the counts, marks and actions in step with the bytes.
 */
#include "hexundostorage.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {
// A storage shorter than the smallest record holds no record.
constexpr std::int64_t kSmallestRecord = 30;
// Memory beyond this much more than the block needs is given back.
constexpr std::size_t kSpareMemory = std::size_t(1) << 20;

// Reads four bytes as a little-endian unsigned 32-bit value, the byte order the records are
// written in.
std::uint32_t GetInt(const unsigned char *at)
{
    return std::uint32_t(at[0]) | std::uint32_t(at[1]) << 8 | std::uint32_t(at[2]) << 16
        | std::uint32_t(at[3]) << 24;
}
} // namespace

int THexUndoRecordView::Kind() const
{
    // The lowest kind bit that is set wins, scanning from ufKindBytesChanged up to ufKindAllData.
    for (int kind = ufKindBytesChanged; kind <= ufKindAllData; ++kind)
        if ((Flags >> kind) & 1u)
            return kind;
    return -1;
}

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
    // Reading outside the data or asking for nothing returns 0; otherwise at most the bytes left
    // from FPosition are copied.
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
    // Writing past the end first grows the vector; the bytes that resize adds are zero.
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
        // Swapping with an empty vector frees the capacity too, which resize(0) would keep.
        std::vector<unsigned char>().swap(FData); // give the memory back
    } else if (size < Size()) {
        FData.resize(std::size_t(size));
        ReleaseSpare();
    } else {
        try {
            FData.resize(std::size_t(size));
        } catch (const std::bad_alloc &) {
            // Both allocation failures become EOutOfMemory, so callers catch one type.
            throw EOutOfMemory(QStringLiteral("Out of memory: the undo storage cannot grow to %1 bytes").arg(size));
        } catch (const std::length_error &) {
            throw EOutOfMemory(QStringLiteral("Out of memory: the undo storage cannot grow to %1 bytes").arg(size));
        }
    }
    if (FPosition > size)
        FPosition = size;
    // No record fits in fewer than 30 bytes, so the count, marks and actions go with them.
    if (size < kSmallestRecord) {
        FRecordCount = 0;
        ClearActions();
    }
}

void THexUndoStorage::ReleaseSpare()
{
    // Shrinks only when the spare capacity exceeds both the size and 1 MiB: 100 bytes in a 2 MiB
    // block shrinks, 4 MiB in a 7 MiB block does not.
    if (FData.capacity() - FData.size() > std::max(FData.size(), kSpareMemory))
        FData.shrink_to_fit();
}

int THexUndoStorage::BeginUpdate()
{
    return ++FSuspendCount;
}

int THexUndoStorage::EndUpdate()
{
    // Clamped at zero, so an unmatched EndUpdate cannot leave recording suspended.
    FSuspendCount = std::max(FSuspendCount - 1, 0);
    return FSuspendCount;
}

void THexUndoStorage::Reset()
{
    SetSize(0);
    FRecordCount = 0;
    FSuspendCount = 0;
    ClearActions();
    FDroppedActions = 0;
}

// ---- user actions --------------------------------------------------------------------

void THexUndoStorage::ClearActions()
{
    FMarks.clear();
    FActions.clear();
    FActionOpen = false;
    FOldestActionCut = false;
}

void THexUndoStorage::AddToAction(bool keepOpen)
{
    // An open action takes the record; otherwise it starts a new action of one record.
    if (FActionOpen && !FActions.empty())
        ++FActions.back();
    else
        FActions.push_back(1);
    FActionOpen = keepOpen;
}

bool THexUndoStorage::HasWholeAction() const
{
    // Only the oldest action can lose records to trimming, so the newest is whole unless it is
    // that cut action.
    return !FActions.empty() && !(FActions.size() == 1 && FOldestActionCut);
}

THexUndoRecordView THexUndoStorage::RecordEndingAt(std::int64_t end, int index) const
{
    const auto broken = [] { return EHexEditor(QStringLiteral("Cannot update undo storage")); };
    if (index < 0 || index >= int(FMarks.size()) || end < 4 || end > Size())
        throw broken();
    const unsigned char *base = FData.data();
    const std::uint32_t size = GetInt(base + end - 4);
    // Below 34 bytes, there is no room for the 29-byte header, the 4-byte trailing size and one
    // data byte.
    if (size < 34 || std::int64_t(size) > end)
        throw broken();
    THexUndoRecordView r;
    r.Start = end - size;
    r.Index = index;
    const unsigned char *at = base + r.Start;
    if (GetInt(at) != size)
        throw broken();
    r.Flags = GetInt(at + 4);
    r.CursorPos = int(GetInt(at + 8));
    r.Pos = int(GetInt(at + 12));
    r.Count = int(GetInt(at + 16));
    r.ReplCount = int(GetInt(at + 20));
    r.Data = at + 29;
    // For example, a one-byte change with a selection has size 1+33+12 = 46, giving DataLength
    // 46-33-12 = 1.
    r.DataLength = int(size) - 33;
    if (r.Has(ufFlagHasSelection)) {
        r.DataLength -= 12;
        if (r.DataLength < 1)
            throw broken();
        const unsigned char *selection = at + 29 + r.DataLength;
        r.SelFirst = int(GetInt(selection));
        r.SelLast = int(GetInt(selection + 4));
        r.SelAnchor = int(GetInt(selection + 8));
    }
    // Points into FMarks, so it stays valid only until the marks change.
    r.Marks = &FMarks[std::size_t(index)];
    return r;
}

THexUndoRecordView THexUndoStorage::Newest() const
{
    return RecordEndingAt(Size(), int(FMarks.size()) - 1);
}

THexUndoRecordView THexUndoStorage::Before(const THexUndoRecordView &record) const
{
    return RecordEndingAt(record.Start, record.Index - 1);
}

void THexUndoStorage::DropNewest()
{
    const THexUndoRecordView newest = Newest();
    FMarks.pop_back();
    if (FRecordCount > 0)
        --FRecordCount;
    // An emptied action is removed and closed so the next record starts a new one.
    if (!FActions.empty() && --FActions.back() == 0) {
        FActions.pop_back();
        FActionOpen = false;
        if (FActions.empty())
            FOldestActionCut = false;
    }
    // The view is read before the bytes are cut; a size below 30 also clears the actions.
    SetSize(newest.Start);
}
