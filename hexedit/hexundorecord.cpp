// Writing undo records: one record per change, recorded before the change,
// with the bytes it destroys and the editor's state at that moment.
//
// Record layout (little-endian, no gaps): RecordSize u32, Flags u32,
// CursorPos i32, Pos i32, Count i32, ReplCount i32, Translation u8,
// BytesPerUnit i32, Data[N], optional selection block (first, last, anchor),
// RecordSize u32 again.
#include "hexeditor.h"
#include "hexundostorage.h"

#include <cstring>
#include <vector>

namespace {

constexpr int kHeaderSize = 29;
constexpr int kSelectionBlockSize = 12;

void PutInt(unsigned char *record, std::size_t offset, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        record[offset + i] = static_cast<unsigned char>(value >> (8 * i));
}

std::uint32_t Bit(THexUndoFlag flag)
{
    return std::uint32_t(1) << flag;
}

int DataLength(THexUndoFlag kind, int count, int replCount)
{
    switch (kind) {
    case ufKindBytesChanged:
    case ufKindByteRemoved: return count;
    case ufKindReplace: return replCount;
    default: return 1;
    }
}

} // namespace

void THexUndoStorage::TrimOldest()
{
    if (Size() < 4) {
        SetSize(0);
        FRecordCount = 0;
        return;
    }
    SetPosition(0);
    std::uint32_t oldest = 0;
    ReadBuffer(&oldest, 4);
    if (oldest < 30) {
        SetSize(0);
        FRecordCount = 0;
        return;
    }
    const std::int64_t rest = Size() - std::int64_t(oldest);
    if (rest > 0)
        std::memmove(FData.data(), FData.data() + oldest, std::size_t(rest));
    SetSize(std::max<std::int64_t>(rest, 0));
    if (FRecordCount > 0)
        --FRecordCount;
    // The marks and the action of the dropped record go with it; an action
    // that lost some of its records can no longer be taken back.
    if (!FMarks.empty())
        FMarks.pop_front();
    if (!FActions.empty()) {
        FOldestActionCut = --FActions.front() > 0;
        if (!FOldestActionCut) {
            FActions.pop_front();
            ++FDroppedActions;
            if (FActions.empty())
                FActionOpen = false;
        }
    }
}

void THexUndoStorage::RecordStep(THexUndoFlag kind, int pos, int count, int replCount)
{
    if (FSuspendCount >= 1)
        return;
    TCustomHexEditor &ed = *FOwnerEditor;
    while (ed.MaxUndo() > 0 && FRecordCount > 0 && Size() > ed.MaxUndo())
        TrimOldest();

    const int n = DataLength(kind, count, replCount);
    const bool hasSelection = ed.FSelAnchor > -1;
    const std::uint32_t recordSize = std::uint32_t(n + 33 + (hasSelection ? kSelectionBlockSize : 0));
    // The record is written in place at the end of the block: a record of a
    // large removal is never copied twice.
    const std::int64_t start = Size();
    SetSize(start + recordSize);
    unsigned char *record = FData.data() + start; // zero-filled by the growth
    const auto dropRecord = [&] { FData.resize(std::size_t(start)); };

    std::uint32_t flags = Bit(kind);
    const int cursorPos = ed.TrackPosAtCursor(ed.Col(), ed.Row());
    if (!ed.FInCharField && ed.GetCursorAtPos(cursorPos, false).X != ed.Col())
        flags |= Bit(ufFlag2ndByteCol);
    if (ed.FInCharField)
        flags |= Bit(ufFlagInCharField);
    if (ed.FInsertMode)
        flags |= Bit(ufFlagInsertMode);
    if (ed.FUnicodeChars)
        flags |= Bit(ufFlagIsUnicode);
    if (ed.FUnicodeBigEndian)
        flags |= Bit(ufFlagIsUnicodeBigEndian);
    if (ed.FModified)
        flags |= Bit(ufFlagModified);
    if (hasSelection)
        flags |= Bit(ufFlagHasSelection);

    // The data field and the side effects, while the data is unchanged.
    unsigned char *data = record + kHeaderSize;
    THexChangeMarks::TRuns marks;
    try {
        switch (kind) {
        case ufKindBytesChanged:
        case ufKindByteRemoved: marks = ed.FModifiedBytes.Extract(pos, count); break;
        case ufKindReplace: marks = ed.FModifiedBytes.Extract(pos, replCount); break;
        default: break;
        }
        if (kind == ufKindBytesChanged || kind == ufKindByteRemoved || kind == ufKindReplace)
            ed.ReadBuffer(data, pos, n);
    } catch (...) {
        dropRecord();
        throw;
    }
    switch (kind) {
    case ufKindBytesChanged:
        if (ed.HasChanged(pos))
            flags |= Bit(ufFlagByte1Changed);
        if (count == 2 && ed.HasChanged(pos + 1))
            flags |= Bit(ufFlagByte2Changed);
        break;
    case ufKindByteRemoved:
        ed.ShiftBookmarks(pos + count, -count);
        break;
    case ufKindInsertBuffer:
        ed.ShiftBookmarks(pos, count);
        break;
    case ufKindReplace:
        ed.ShiftBookmarks(pos + count, count - replCount);
        break;
    default:
        break;
    }

    PutInt(record, 0, recordSize);
    PutInt(record, 4, flags);
    PutInt(record, 8, std::uint32_t(cursorPos));
    PutInt(record, 12, std::uint32_t(pos));
    PutInt(record, 16, std::uint32_t(count));
    PutInt(record, 20, std::uint32_t(replCount));
    record[24] = static_cast<unsigned char>(ed.FTranslation);
    PutInt(record, 25, std::uint32_t(ed.FBytesPerUnit));
    std::size_t tail = kHeaderSize + std::size_t(n);
    if (hasSelection) {
        PutInt(record, tail, std::uint32_t(ed.FSelFirst));
        PutInt(record, tail + 4, std::uint32_t(ed.FSelLast));
        PutInt(record, tail + 8, std::uint32_t(ed.FSelAnchor));
        tail += kSelectionBlockSize;
    }
    PutInt(record, tail, recordSize);

    SetPosition(Size());
    ++FRecordCount;
    FMarks.push_back(std::move(marks));
    AddToAction(ed.FUserActionDepth > 0 || ed.FStepping);
}

void TCustomHexEditor::CreateUndo(THexUndoFlag kind, int pos, int count, int replCount)
{
    if (!CanCreateUndo(kind, count, replCount))
        throw EHexEditor(QStringLiteral("Cannot update undo storage"));
    // A change that is not typing ends a run of typed characters, so that
    // it is a step of its own.
    if (!FTyping && FTypingRun)
        EndTypingRun();
    else if (FTyping && FUserActionDepth > 0)
        FTypedInAction = true;
    // A saved state that only redo could reach is gone with the redo history;
    // so is any saved state when the change is not recorded.
    if (FSavedAt > HistoryPosition() || FUndoStorage->SuspendCount() > 0)
        FSavedAt = -1;
    if (FUndoStorage->SuspendCount() == 0)
        FUndoStorage->RecordStep(kind, pos, count, replCount);
    // A new change ends the redo history.
    FRedoStorage->SetSize(0);
    FModified = true;
}
