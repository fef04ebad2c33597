// Undo and redo: reading the undo records back.
//
// Undo takes the records of the newest user action from the undo storage,
// newest first. For each one it records the inverse change in the redo
// storage (with the same record layout, so the redo record holds the state
// and the bytes as they are before the undo), applies the inverse change and
// restores the state that the record holds. Redo does the same from the redo
// storage into the undo storage. Each record holds only the bytes its change
// destroys, so a large removal that is undone is held once, by the document.
#include "hexeditor.h"

#include "flagguard.h"
#include "hexundostorage.h"

#include <algorithm>
#include <cstdint>

namespace {

// The change that takes back a recorded one.
struct TInverse {
    THexUndoFlag Kind = ufKindBytesChanged;
    int Count = 0;
    int ReplCount = 0;
    std::int64_t SizeDelta = 0;
};

// The inverse of a record applied to data of the given size; false when the
// record does not fit that data (a history that no longer matches it).
bool InverseOf(const THexUndoRecordView &r, std::int64_t size, TInverse &inverse)
{
    const std::int64_t pos = r.Pos;
    const std::int64_t count = r.Count;
    if (pos < 0 || count < 1)
        return false;
    switch (r.Kind()) {
    case ufKindBytesChanged:
        inverse = {ufKindBytesChanged, r.Count, 0, 0};
        return r.DataLength == r.Count && pos + count <= size;
    case ufKindByteRemoved:
        inverse = {ufKindInsertBuffer, r.Count, 0, count};
        return r.DataLength == r.Count && pos <= size;
    case ufKindInsertBuffer:
    case ufKindAppendBuffer:
        inverse = {ufKindByteRemoved, r.Count, 0, -count};
        return pos + count <= size;
    case ufKindReplace:
        // The Count new bytes at Pos give way to the ReplCount old ones.
        inverse = {ufKindReplace, r.ReplCount, r.Count, std::int64_t(r.ReplCount) - count};
        return r.ReplCount >= 1 && r.DataLength == r.ReplCount && pos + count <= size;
    default:
        return false;
    }
}

bool ChangesSize(const TInverse &inverse)
{
    return inverse.SizeDelta != 0;
}

// Whether the newest action of the storage can be taken back whole from data
// of the given size: every record fits the data as it will be when its turn
// comes, and no size change is asked of a control that forbids it.
bool ActionFits(const THexUndoStorage &storage, std::int64_t size, bool noSizeChange)
{
    if (!storage.HasWholeAction() || storage.SuspendCount() > 0)
        return false;
    try {
        THexUndoRecordView record = storage.Newest();
        for (int i = 0; i < storage.NewestActionSize(); ++i) {
            if (i > 0)
                record = storage.Before(record);
            TInverse inverse;
            if (!InverseOf(record, size, inverse) || (noSizeChange && ChangesSize(inverse)))
                return false;
            size += inverse.SizeDelta;
        }
    } catch (const EHexEditor &) {
        return false; // bytes that are no record
    }
    return true;
}

} // namespace

void TCustomHexEditor::ResetUndo()
{
    FUndoStorage->Reset();
    FRedoStorage->Reset();
    FTypingRun = false;
    FSavedAt = FModified ? -1 : 0;
}

std::int64_t TCustomHexEditor::HistoryPosition() const
{
    return FUndoStorage->DroppedActions() + FUndoStorage->ActionCount();
}

void TCustomHexEditor::MarkSaved()
{
    EndTypingRun();
    FSavedAt = HistoryPosition();
    FModified = false;
}

void TCustomHexEditor::EndTypingRun()
{
    FTypingRun = false;
    FUndoStorage->CloseAction();
}

int TCustomHexEditor::UndoBeginUpdate()
{
    return FUndoStorage->BeginUpdate();
}

int TCustomHexEditor::UndoEndUpdate()
{
    return FUndoStorage->EndUpdate();
}

void TCustomHexEditor::DataEdited(int pos, int oldCount, int newCount)
{
    if (FDataEditDepth == 0 && OnDataEdited)
        OnDataEdited(pos, oldCount, newCount);
}

// ---- user actions ----------------------------------------------------------------------

void TCustomHexEditor::BeginUserAction()
{
    ++FUserActionDepth;
}

void TCustomHexEditor::EndUserAction()
{
    if (FUserActionDepth > 0 && --FUserActionDepth == 0) {
        // A typed change keeps the action open for the next typed one; a
        // key that changed nothing (Shift, say) leaves a run as it is.
        if (FTypedInAction)
            FTypingRun = true;
        else if (!FTypingRun)
            FUndoStorage->CloseAction();
        FTypedInAction = false;
    }
}

// ---- undo and redo ---------------------------------------------------------------------

bool TCustomHexEditor::CanUndo() const
{
    return ActionFits(*FUndoStorage, DataSize(), FNoSizeChange);
}

bool TCustomHexEditor::CanRedo() const
{
    return ActionFits(*FRedoStorage, DataSize(), FNoSizeChange);
}

void TCustomHexEditor::Undo()
{
    if (CanUndo())
        StepBack(*FUndoStorage, *FRedoStorage);
}

void TCustomHexEditor::Redo()
{
    if (CanRedo())
        StepBack(*FRedoStorage, *FUndoStorage);
}

void TCustomHexEditor::StepBack(THexUndoStorage &from, THexUndoStorage &to)
{
    FTypingRun = false;
    from.CloseAction();
    to.CloseAction();
    {
        TFlagGuard stepping(FStepping);
        const int records = from.NewestActionSize();
        for (int i = 0; i < records; ++i) {
            const THexUndoRecordView record = from.Newest();
            TInverse inverse;
            InverseOf(record, DataSize(), inverse);
            // Recorded while the data still holds the bytes the inverse
            // change destroys, with the state they go with.
            to.RecordStep(inverse.Kind, record.Pos, inverse.Count, inverse.ReplCount);
            ApplyInverse(record);
            RestoreRecordedState(record);
            from.DropNewest();
        }
    }
    to.CloseAction();
    FModified = HistoryPosition() != FSavedAt;
    Invalidate();
    Changed();
}

void TCustomHexEditor::ApplyInverse(const THexUndoRecordView &r)
{
    switch (r.Kind()) {
    case ufKindBytesChanged:
        WriteBuffer(r.Data, r.Pos, r.Count);
        FModifiedBytes.Restore(r.Pos, r.Count, *r.Marks);
        break;
    case ufKindByteRemoved:
        InternalInsertBuffer(r.Data, r.Count, r.Pos);
        FModifiedBytes.Restore(r.Pos, r.Count, *r.Marks);
        break;
    case ufKindInsertBuffer:
    case ufKindAppendBuffer:
        InternalDelete(r.Pos, r.Pos + r.Count, Col(), Row());
        break;
    case ufKindReplace:
        InternalDelete(r.Pos, r.Pos + r.Count, Col(), Row());
        InternalInsertBuffer(r.Data, r.ReplCount, r.Pos);
        FModifiedBytes.Restore(r.Pos, r.ReplCount, *r.Marks);
        break;
    default:
        break;
    }
}

void TCustomHexEditor::RestoreRecordedState(const THexUndoRecordView &r)
{
    const bool inCharField = r.Has(ufFlagInCharField);
    const int lastPos = InsertMode() ? DataSize() : std::max(0, DataSize() - 1);
    TGridCoord cell = GetCursorAtPos(std::clamp(r.CursorPos, 0, lastPos), inCharField);
    if (!inCharField && r.Has(ufFlag2ndByteCol) && DataSize() > 0)
        ++cell.X;
    ResetSelection(false);
    MoveColRow(cell.X, cell.Y, true, true);
    if (r.Has(ufFlagHasSelection))
        SetSelectionBounds(r.SelAnchor, r.SelFirst, r.SelLast);
    Invalidate();
    SelectionChanged();
}
