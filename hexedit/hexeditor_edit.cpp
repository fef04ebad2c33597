// Editing modes and the removal of bytes.
#include "hexeditor.h"

#include "hexmemorystream.h"

#include <limits>

namespace {

// Inside an edit that raises OnDataEdited itself, the writes it makes on the
// way raise nothing of their own.
class TDataEditScope {
public:
    // Raises the referenced counter for as long as the scope lives, and the destructor lowers it
    // when the block ends, including by an exception. Copying is deleted, so each scope makes
    // exactly one increment and one decrement.
    explicit TDataEditScope(int &depth) : FDepth(depth) { ++FDepth; }
    ~TDataEditScope() { --FDepth; }
    TDataEditScope(const TDataEditScope &) = delete;
    TDataEditScope &operator=(const TDataEditScope &) = delete;

private:
    int &FDepth;
};

} // namespace

void TCustomHexEditor::SetInsertMode(bool value)
{
    // A no-op request returns here, and so does any request while CanInsert() is false, including
    // switching insert mode off.
    if (value == FInsertMode || !CanInsert())
        return;
    EndTypingRun();
    FInsertMode = value;
    if (FCaretKind == ckAuto && Focused())
        UpdateCaretShape();
    if (DataSize() > 0) {
        // The data fills its last row exactly: 32 bytes at 16 per row put the append position at
        // 32, the first byte of a new row.
        const bool exactRows = DataSize() % FBytesPerRow == 0;
        if (value) {
            // The append position's row; a row count already clamped to the
            // int range has no room for it.
            if (exactRows && RowCount() < std::numeric_limits<int>::max())
                SetRowCount(RowCount() + 1);
        } else {
            // Asked before the append position's row goes, which would move
            // the cursor into the row above.
            const bool onAppendPosition = GetPosAtCursor(Col(), Row()) == DataSize();
            // Takes away the extra row only in the case where AdjustGridSize adds one for insert
            // mode.
            if (exactRows)
                SetRowCount(RowCount() - 1);
            // Overwrite mode has no append position, so the cursor moves back to the last byte.
            if (onAppendPosition)
                SetSelStart(DataSize() - 1);
        }
        // Bytes are marked as modified only in overwrite mode, and every mark is dropped when the
        // mode changes.
        FModifiedBytes.Clear();
        Invalidate();
    }
}

void TCustomHexEditor::SetAllowInsertMode(bool value)
{
    // Insert mode is switched off, with its row and cursor adjustments, before the permission is
    // stored.
    if (!value && FInsertMode)
        SetInsertMode(false);
    FAllowInsertMode = value;
}

void TCustomHexEditor::SetNoSizeChange(bool value)
{
    if (value == FNoSizeChange)
        return;
    // Leaves insert mode before the size is frozen. CanCreateUndo then refuses every kind of edit
    // that changes the size.
    if (value)
        SetInsertMode(false);
    FNoSizeChange = value;
}

void TCustomHexEditor::SetReadOnlyView(bool value)
{
    FReadOnlyView = value;
    if (FCaretKind == ckAuto && Focused())
        UpdateCaretShape();
}

bool TCustomHexEditor::CanCreateUndo(THexUndoFlag kind, int count, int replCount)
{
    // With no data, only the kinds of edit that add data are allowed.
    bool allowed = DataSize() > 0
        || kind == ufKindInsertBuffer || kind == ufKindAppendBuffer || kind == ufKindAllData;
    if (allowed && FNoSizeChange) {
        switch (kind) {
        case ufKindByteRemoved:
        case ufKindInsertBuffer:
        case ufKindAppendBuffer:
        case ufKindNibbleInsert:
        case ufKindNibbleDelete:
            allowed = false;
            break;
        // A replacement keeps the size only if it is the same length, such as 4 bytes replaced by
        // 4.
        case ufKindReplace:
            allowed = count == replCount;
            break;
        default:
            break;
        }
    }
    return allowed;
}

void TCustomHexEditor::GetDeleteRange(int &startPos, int &endPos, int &ACol, int &ARow)
{
    startPos = FSelFirst;
    // The end is exclusive: a selection of 10..13 gives 10 and 14, a count of 4.
    endPos = FSelLast + 1;
    const TGridCoord cell = GetCursorAtPos(startPos, CursorInCharField());
    ACol = cell.X;
    ARow = cell.Y;
}

void TCustomHexEditor::InternalDelete(int startPos, int endPos, int ACol, int ARow)
{
    // The bytes and their modified bits are removed over the same range, so the bits stay aligned
    // with the bytes.
    FDataStorage->Remove(startPos, endPos - startPos);
    FModifiedBytes.Remove(startPos, endPos - startPos);
    DataEdited(startPos, endPos - startPos, 0);
    // TrackPosAtCursor also sets FInCharField from ACol, and the branches below read it.
    const int pos = TrackPosAtCursor(ACol, ARow);
    if (DataSize() == 0) {
        // With all data gone, the cursor goes to the first data row, staying in the field it was
        // in.
        MoveColRow(FInCharField ? std::max(2, GetOtherFieldCol(2)) : 2, 2, true, true);
    } else if (pos >= DataSize()) {
        // A cursor left past the end goes to the append position in insert mode, otherwise to the
        // last byte.
        const TGridCoord cell = GetCursorAtPos(InsertMode() ? DataSize() : DataSize() - 1, FInCharField);
        MoveColRow(cell.X, cell.Y, true, true);
    } else if (ACol >= 0) {
        MoveColRow(ACol, ARow, true, true);
    }
    AdjustGridSize();
    ResetSelection(false);
    Invalidate();
}

void TCustomHexEditor::DeleteSelection()
{
    int startPos, endPos, col, row;
    GetDeleteRange(startPos, endPos, col, row);
    // The undo entry is made before the removal, while the bytes still exist.
    CreateUndo(ufKindByteRemoved, startPos, endPos - startPos, 0);
    InternalDelete(startPos, endPos, col, row);
    Changed();
}

void TCustomHexEditor::DeleteAtCursor(bool backwards)
{
    int unit = FBytesPerUnit;
    // The cursor position rounded down to its unit: with 4-byte units, 10 becomes 8.
    const int aligned = GetCursorPos() / unit * unit;
    if (backwards) {
        int pos = GetPosAtCursor(Col(), Row());
        // At the append position of a size that is not a whole number of units, one byte goes. For
        // size 10 with 4-byte units, byte 9 is removed. Otherwise the position is rounded down,
        // and a position of 8 removes bytes 4..7.
        if (pos == DataSize() && DataSize() % unit != 0)
            unit = 1;
        else
            pos = pos / unit * unit;
        if (pos == 0)
            return;
        CreateUndo(ufKindByteRemoved, pos - unit, unit, 0);
        InternalDelete(pos - unit, pos, Col(), Row());
        if (pos == aligned)
            Seek(pos - unit, 0);
    } else {
        // The append position has nothing at or after it to remove.
        if (aligned >= DataSize() || GetPosAtCursor(Col(), Row()) >= DataSize())
            return;
        // A partial unit at the end shrinks the count: size 10 and aligned 8 give a unit of 2.
        while (aligned + unit > DataSize())
            --unit;
        CreateUndo(ufKindByteRemoved, aligned, unit, 0);
        InternalDelete(aligned, aligned + unit, Col(), Row());
    }
    Changed();
}

void TCustomHexEditor::ChangeByte(Byte oldValue, Byte newValue, int pos)
{
    if (newValue == oldValue)
        return;
    CreateUndo(ufKindBytesChanged, pos, 1, 0);
    SetData(pos, newValue);
    if (!InsertMode())
        FModifiedBytes.SetBit(pos, true);
    Invalidate();
    Changed();
}

void TCustomHexEditor::ChangeWord(Word oldValue, Word newValue, int pos)
{
    if (newValue == oldValue)
        return;
    CreateUndo(ufKindBytesChanged, pos, 2, 0);
    // The word is written low byte first: 0x1234 is stored as 34 12.
    const Byte bytes[2] = {Byte(newValue & 0xFF), Byte(newValue >> 8)};
    WriteBuffer(bytes, pos, 2);
    if (!InsertMode()) {
        // Each byte is marked only if its own value changed.
        FModifiedBytes.SetBit(pos, (oldValue & 0xFF) != (newValue & 0xFF));
        FModifiedBytes.SetBit(pos + 1, (oldValue >> 8) != (newValue >> 8));
    }
    Invalidate();
    Changed();
}

void TCustomHexEditor::InternalInsertBuffer(const void *buffer, int count, int pos)
{
    {
        // The scope closes before DataEdited, so the counter is back down when the single report
        // for the whole insertion is made.
        TDataEditScope scope(FDataEditDepth);
        if (DataSize() == 0) {
            FDataStorage->SetPosition(0);
            FModifiedBytes.Clear();
        }
        // Room for count bytes is opened first and filled from buffer only when one is given.
        FDataStorage->Insert(pos, nullptr, count);
        FModifiedBytes.Insert(pos, count);
        if (buffer)
            WriteBuffer(buffer, pos, count);
    }
    DataEdited(pos, 0, count);
    AdjustGridSize();
}

void TCustomHexEditor::InsertBuffer(const void *buffer, int count, int pos)
{
    CreateUndo(ufKindInsertBuffer, pos, count, 0);
    InternalInsertBuffer(buffer, count, pos);
    if (isEnabled()) {
        // Selects the inserted bytes: pos 8 with count 4 selects 8..11.
        SetSelectionBounds(pos, pos, pos + count - 1);
        Invalidate();
    }
    Changed();
}

void TCustomHexEditor::InternalAppendBuffer(const void *buffer, int count)
{
    const int oldSize = DataSize();
    {
        TDataEditScope scope(FDataEditDepth);
        if (DataSize() == 0) {
            FDataStorage->SetPosition(0);
            FModifiedBytes.Clear();
        }
        FDataStorage->Insert(oldSize, nullptr, count);
        WriteBuffer(buffer, oldSize, count);
    }
    DataEdited(oldSize, 0, count);
    AdjustGridSize();
}

void TCustomHexEditor::AppendBuffer(const void *buffer, int count, bool moveCursor)
{
    // A null buffer or a count of 0 does nothing, not even an undo entry.
    if (!buffer || count == 0)
        return;
    CreateUndo(ufKindAppendBuffer, DataSize(), count, 0);
    const int oldSize = DataSize();
    InternalAppendBuffer(buffer, count);
    if (moveCursor) {
        const TGridCoord cell = GetCursorAtPos(oldSize, CursorInCharField());
        MoveColRow(cell.X, cell.Y, true, true);
    }
    SetSelectionBounds(oldSize, oldSize, oldSize + count - 1);
    Invalidate();
    Changed();
}

void TCustomHexEditor::ReplaceSelection(const void *buffer, int count)
{
    // Replacing by nothing is removing.
    if (count <= 0) {
        DeleteSelection();
        return;
    }
    // One undo entry covers both the removal and the insertion. Passing both count and SelCount
    // lets CanCreateUndo check that the size stays the same.
    CreateUndo(ufKindReplace, FSelFirst, count, SelCount());
    int startPos, endPos, col, row;
    GetDeleteRange(startPos, endPos, col, row);
    // The internal routines add no undo entries of their own, so the replacement stays one step.
    InternalDelete(startPos, endPos, col, row);
    InternalInsertBuffer(buffer, count, startPos);
    Invalidate();
    Changed();
}
