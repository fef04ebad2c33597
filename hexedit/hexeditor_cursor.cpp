// Where the cursor may stand, how the selection follows its moves, and the
// selection's own operations. Every move of the current cell passes
// SelectCell, which applies the cursor rules, extends or drops the selection
// and places the caret.
#include "hexeditor.h"

#include "flagguard.h"

#include <algorithm>
#include <cstdint>

// ---- Cursor position ------------------------------------------------------------------

int TCustomHexEditor::GetCursorPos()
{
    const int pos = TrackPosAtCursor(Col(), Row());
    return std::clamp(pos, 0, std::max(0, DataSize() - 1));
}

int TCustomHexEditor::Seek(int offset, int origin)
{
    if (DataSize() <= 0)
        return -1;
    // 64-bit so that a large offset added to the cursor cannot overflow.
    std::int64_t pos;
    switch (origin) {
    case 0: pos = offset; break;
    case 1: pos = std::int64_t(GetCursorPos()) + offset; break;
    case 2: pos = std::int64_t(DataSize()) - 1 + offset; break;
    default: pos = GetCursorPos(); break;
    }
    const int target = int(std::clamp<std::int64_t>(pos, 0, DataSize() - 1));
    SetSelStart(target);
    return target;
}

void TCustomHexEditor::AlignToUnit(int &pos) const
{
    pos = (pos / FBytesPerUnit) * FBytesPerUnit; // truncates toward zero
}

void TCustomHexEditor::ClampToDataEnd(int &pos) const
{
    if (pos >= DataSize())
        pos = InsertMode() ? DataSize() : DataSize() - 1;
}

// ---- Selection ----------------------------------------------------------------------------

int TCustomHexEditor::SelStart()
{
    if (FSelAnchor != -1)
        return FSelAnchor;
    return GetPosAtCursor(Col(), Row());
}

void TCustomHexEditor::SetSelStart(int value)
{
    if (value < 0 || value >= DataSize())
        throw EHexEditor(QStringLiteral("Invalid selection start"));
    ResetSelection(true);
    const TGridCoord cell = GetCursorAtPos(value, CursorInCharField());
    MoveColRow(cell.X, cell.Y, true, true);
}

int TCustomHexEditor::SelEnd()
{
    if (FSelAnchor == -1)
        return GetPosAtCursor(Col(), Row());
    return FSelAnchor == FSelLast ? FSelFirst : FSelLast;
}

void TCustomHexEditor::SetSelEnd(int value)
{
    if (value < -1 || value >= DataSize())
        throw EHexEditor(QStringLiteral("Invalid selection end"));
    ResetSelection(true);
    if (value < 0)
        return;
    const TGridCoord endCell = GetCursorAtPos(value, CursorInCharField());
    const int endPos = GetPosAtCursor(endCell.X, endCell.Y);
    SelectRange(GetPosAtCursor(Col(), Row()), endPos);
    SelectionChanged();
}

int TCustomHexEditor::SelCount() const
{
    if (FSelAnchor == -1)
        return 0;
    return FSelLast - FSelFirst + 1;
}

bool TCustomHexEditor::IsSelected(int pos) const
{
    return FSelAnchor != -1 && FSelFirst <= pos && pos <= FSelLast;
}

void TCustomHexEditor::NormalizeRange(int &a, int &b) const
{
    // The lower end starts a unit, the upper end ends one (within the data).
    int &low = a <= b ? a : b;
    int &high = a <= b ? b : a;
    AlignToUnit(low);
    AlignToUnit(high);
    high += FBytesPerUnit - 1;
    if (high >= DataSize())
        high = DataSize() - 1;
}

void TCustomHexEditor::SetSelectionBounds(int anchor, int first, int last)
{
    const auto limit = [this](int value) { return std::max(-1, std::min(value, DataSize() - 1)); };
    FSelAnchor = limit(anchor);
    FSelFirst = limit(first);
    FSelLast = limit(last);
}

void TCustomHexEditor::SelectRange(int anchor, int other)
{
    NormalizeRange(anchor, other);
    SetSelectionBounds(anchor, std::min(anchor, other), std::max(anchor, other));
    Invalidate();
    SelectionChanged();
}

void TCustomHexEditor::ResetSelection(bool doInvalidate)
{
    FSelecting = false;
    const int oldFirst = FSelFirst;
    const bool dropped = FSelAnchor != -1;
    SetSelectionBounds(-1, -1, -1);
    FSelectingStart = -1;
    if (doInvalidate && oldFirst >= 0)
        Invalidate();
    // Every drop of a selection is reported.
    if (dropped)
        SelectionChanged();
}

void TCustomHexEditor::SelectionChanged()
{
    // Changes are counted and reported once, by the posted message, after
    // the operation that made them has finished.
    if (Loading())
        return;
    if (FSelChangeCount++ == 0)
        PostMessage(this, HEX_SELECTIONCHANGED, 0, 0);
}

// ---- The select-cell veto ---------------------------------------------------------------

bool TCustomHexEditor::CheckCellMove(int ACol, int ARow)
{
    bool answer = TCustomGrid::SelectCell(ACol, ARow);
    // The redirecting moves below come back here; they take the plain answer.
    if (FCheckingCellMove)
        return answer;
    TFlagGuard guard(FCheckingCellMove);

    const bool leftButton = GetKeyState(VK_LBUTTON);
    if (answer && !GetKeyState(VK_SHIFT) && !leftButton)
        ResetSelection(true);

    const int separatorCol = 2 * FBytesPerRow + 2;
    const int pos = TrackPosAtCursor(ACol, ARow);
    const int size = DataSize();
    if (pos >= size) {
        // Behind the data only the append position can hold the cursor, in
        // the character field or on the first digit.
        const bool appendCell = InsertMode() && pos == size && (ACol > separatorCol || ACol % 2 == 0);
        if (!appendCell) {
            const TGridCoord last = GetCursorAtPos(InsertMode() ? size : size - 1, CursorInCharField());
            MoveColRow(last.X, last.Y, true, true);
            answer = false;
        }
    } else if (ACol == separatorCol) {
        answer = false;
        if (leftButton)
            MoveColRow(std::max(2, ACol - 1), ARow, true, true);
    }
    return answer;
}

bool TCustomHexEditor::SelectCell(int ACol, int ARow)
{
    // A cursor move of its own (a key, a click, a Seek) ends a run of typed
    // characters.
    if (FTypingRun && !FTyping && !FStepping)
        EndTypingRun();
    if (DataSize() <= 0) {
        // Empty data: the first digit cell and the first character cell.
        const bool allowed = ACol == 2 || (ARow == 2 && ACol == std::max(GetOtherFieldCol(2), 2));
        if (!allowed)
            return false;
    } else {
        if (!CheckCellMove(ACol, ARow))
            return false;
        if (ACol != Col() || ARow != Row())
            Invalidate();
        if (FSelecting)
            ExtendSelectionTo(ACol, ARow);
        else
            ResetSelection(true);
    }

    const TRect r = CellRect(ACol, ARow);
    if (r.Left + r.Bottom == 0)
        PlaceCaret(-50, -50, -1);
    else
        PlaceCaret(r.Left, r.Top, ACol);

    if (DataSize() > 0)
        SelectionChanged();
    return true;
}

void TCustomHexEditor::ExtendSelectionTo(int ACol, int ARow)
{
    int target = TrackPosAtCursor(ACol, ARow);
    if (FSelectingStart == -1)
        FSelectingStart = GetPosAtCursor(Col(), Row());

    if (!InsertMode()) {
        NormalizeRange(FSelectingStart, target);
        SelectRange(FSelectingStart, target);
        return;
    }

    // Insert mode: the cursor stands between bytes, so the selection holds
    // the bytes between the two caret positions, not the byte after the
    // later one.
    AlignToUnit(FSelectingStart);
    AlignToUnit(target);
    const int start = FSelectingStart;
    if (start > target) {
        SelectRange(start - FBytesPerUnit, target);
    } else if (start < target) {
        SelectRange(start, target - FBytesPerUnit);
    } else {
        ResetSelection(true);
        FSelectingStart = target;
        FSelecting = true;
    }
}
