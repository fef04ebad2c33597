// Keyboard commands: what every non-character key does with its modifiers.
//
// The grid base's own key navigation is never used. Every move is a request
// through MoveColRow or the Col setter, so SelectCell's cursor rules settle
// where the cursor finally stands (and whether the selection grows or drops).
#include "hexeditor.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <algorithm>

namespace {

constexpr Word VK_T = 'T';
constexpr Word VK_Y = 'Y';
constexpr Word VK_Z = 'Z';

// Ctrl+Z undoes; Ctrl+Y and Ctrl+Shift+Z redo.
bool IsUndoKey(Word key, TShiftState shift)
{
    return key == VK_Z && (shift & (ssCtrl | ssShift | ssAlt)) == ssCtrl;
}

bool IsRedoKey(Word key, TShiftState shift)
{
    const TShiftState mods = shift & (ssCtrl | ssShift | ssAlt);
    return (key == VK_Y && mods == ssCtrl) || (key == VK_Z && mods == (ssCtrl | ssShift));
}

// One key press (or one text from an input method) is one user action.
class TUserActionScope {
public:
    explicit TUserActionScope(TCustomHexEditor &editor) : FEditor(editor) { FEditor.BeginUserAction(); }
    ~TUserActionScope() { FEditor.EndUserAction(); }
    TUserActionScope(const TUserActionScope &) = delete;
    TUserActionScope &operator=(const TUserActionScope &) = delete;

private:
    TCustomHexEditor &FEditor;
};

bool IsDigitRowKey(Word key)
{
    return key >= '0' && key <= '9';
}

} // namespace

void TCustomHexEditor::KeyDown(Word &Key, TShiftState Shift)
{
    if (OnKeyDown) {
        OnKeyDown(this, Key, Shift);
        // A handler that clears the key has taken the whole key press.
        if (Key == 0)
            return;
    }
    if (IsUndoKey(Key, Shift) || IsRedoKey(Key, Shift)) {
        if (!ReadOnlyView()) {
            if (IsUndoKey(Key, Shift))
                Undo();
            else
                Redo();
        }
        return;
    }
    // Ctrl+C copies, Ctrl+X cuts (insert mode) and Ctrl+V pastes.
    if ((Shift & (ssCtrl | ssShift | ssAlt)) == ssCtrl && (Key == 'C' || Key == 'X' || Key == 'V')) {
        if (Key == 'C')
            CopyToClipboard();
        else if (Key == 'X')
            CutToClipboard();
        else
            PasteFromClipboard();
        return;
    }
    // In overwrite mode an unmodified key drops the selection first; in
    // insert mode, or with a modifier held, it stays.
    if (Shift == 0 && Key != VK_SHIFT && !InsertMode())
        ResetSelection(true);

    const bool ctrl = (Shift & ssCtrl) != 0;
    switch (Key) {
    case VK_SHIFT:
        if (Shift == ssShift || Shift == (ssShift | ssCtrl))
            FSelecting = true;
        break;
    case VK_BACK:
        if (InsertMode() && !ReadOnlyView())
            DeleteByKey(true);
        else if (!ctrl)
            StepLeft();
        break;
    case VK_LEFT:
        if (ctrl)
            MoveCursorTo({2, Row()});
        else
            StepLeft();
        break;
    case VK_RIGHT:
        if (ctrl)
            MoveCursorTo({ColCount() - 1, Row()});
        else
            StepRight();
        break;
    case VK_UP:
        if (!ctrl && Row() - 1 >= 2)
            MoveCursorTo({Col(), Row() - 1});
        break;
    case VK_DOWN:
        if (!ctrl && Row() + 1 < RowCount())
            MoveCursorTo({Col(), Row() + 1});
        break;
    case VK_HOME:
        MoveToRowStart(ctrl);
        break;
    case VK_END:
        MoveToEnd(ctrl);
        break;
    case VK_PRIOR:
        if (ctrl)
            MoveCursorTo({Col(), TopRow()});
        else
            PageUp();
        break;
    case VK_NEXT:
        if (ctrl) {
            const int bottom = std::min(RowCount() - 1, TopRow() + VisibleRowCount() - 1);
            if (bottom > 0)
                MoveCursorTo({Col(), bottom});
        } else {
            PageDown();
        }
        break;
    case VK_TAB:
        if (Shift == 0 || Shift == ssShift)
            SwitchField();
        break;
    case VK_T:
        if (ctrl)
            SwitchField();
        break;
    case VK_INSERT:
        if (Shift == 0)
            SetInsertMode(!InsertMode());
        break;
    case VK_DELETE:
        if (!ReadOnlyView() && (InsertMode() || Shift == ssCtrl))
            DeleteByKey(false);
        break;
    default:
        if (ctrl && IsDigitRowKey(Key)) {
            const int index = Key - '0';
            if (Shift & ssShift) {
                const int pos = TrackPosAtCursor(Col(), Row());
                SetBookmark(Byte(index), pos, FInCharField);
            } else {
                GotoBookmark(index);
            }
        }
        break;
    }
}

void TCustomHexEditor::keyPressEvent(QKeyEvent *e)
{
    TUserActionScope action(*this);
    TCustomGrid::keyPressEvent(e);
}

void TCustomHexEditor::inputMethodEvent(QInputMethodEvent *e)
{
    TUserActionScope action(*this);
    TCustomGrid::inputMethodEvent(e);
}

void TCustomHexEditor::MoveCursorTo(TGridCoord cell)
{
    MoveColRow(cell.X, cell.Y, true, true);
}

// Left and right move by whole units while selecting, and by whole
// characters in the character field of Unicode mode; otherwise by one
// byte (one nibble in the hex field).
int TCustomHexEditor::KeyStepSize()
{
    if (FSelecting || (FUnicodeChars && CursorInCharField()))
        return FBytesPerUnit;
    return 1;
}

void TCustomHexEditor::StepLeft()
{
    const int step = KeyStepSize();
    int pos = TrackPosAtCursor(Col(), Row()) - step;
    if (FInCharField) {
        MoveCursorTo(GetCursorAtPos(std::max(pos, 0), true));
    } else if (FSelecting) {
        AlignToUnit(pos);
        MoveCursorTo(GetCursorAtPos(pos, false));
    } else {
        // Nibble steps: from the second digit to the first, from the first
        // digit to the second digit of the byte before.
        const int cursorByte = pos + 1;
        if (Col() > GetCursorAtPos(cursorByte, false).X) {
            MoveCursorTo({Col() - 1, Row()});
        } else if (cursorByte - 1 >= 0) {
            const TGridCoord previous = GetCursorAtPos(cursorByte - 1, false);
            MoveCursorTo({previous.X + 1, previous.Y});
        }
    }
}

void TCustomHexEditor::StepRight()
{
    const int step = KeyStepSize();
    int pos = TrackPosAtCursor(Col(), Row()) + step;
    if (FInCharField) {
        ClampToDataEnd(pos);
        MoveCursorTo(GetCursorAtPos(pos, true));
    } else if (FSelecting) {
        AlignToUnit(pos);
        ClampToDataEnd(pos);
        MoveCursorTo(GetCursorAtPos(pos, false));
    } else {
        // Nibble steps: from the first digit to the second, from the second
        // digit to the first digit of the next byte, which exists only
        // within the data or, in insert mode, at the append position.
        const int cursorByte = pos - 1;
        const int size = DataSize();
        if (Col() == GetCursorAtPos(cursorByte, false).X && cursorByte != size)
            MoveCursorTo({Col() + 1, Row()});
        else if (cursorByte + 1 < size || (cursorByte + 1 == size && InsertMode()))
            MoveCursorTo(GetCursorAtPos(cursorByte + 1, false));
    }
}

void TCustomHexEditor::MoveToRowStart(bool firstRow)
{
    const int col = CursorInCharField() ? std::max(2, GetOtherFieldCol(2)) : 2;
    MoveCursorTo({col, firstRow ? 2 : Row()});
}

// End: the row's last byte (the second digit in the hex field); Ctrl+End: the
// data's last byte, or the append position in insert mode.
void TCustomHexEditor::MoveToEnd(bool ofData)
{
    const bool inCharField = CursorInCharField();
    if (ofData) {
        MoveCursorTo(GetCursorAtPos(InsertMode() ? DataSize() : DataSize() - 1, inCharField));
        return;
    }
    int pos = GetPosAtCursor(2, Row() + 1) - 1;
    ClampToDataEnd(pos);
    TGridCoord cell = GetCursorAtPos(pos, inCharField);
    if (!inCharField)
        ++cell.X;
    MoveCursorTo(cell);
}

// A page is one row less than the visible rows: the bottom row becomes the
// top one (and back), and the cursor moves by as many rows.
void TCustomHexEditor::PageUp()
{
    const int row = std::max(2, Row() - VisibleRowCount() + 1);
    SetTopRow(std::max(2, TopRow() - VisibleRowCount() + 1));
    MoveCursorTo({Col(), row});
}

void TCustomHexEditor::PageDown()
{
    const int row = std::min(RowCount() - 1, Row() + VisibleRowCount() - 1);
    SetTopRow(std::min(std::max(2, RowCount() - VisibleRowCount()), TopRow() + VisibleRowCount() - 1));
    if (row > 0)
        MoveCursorTo({Col(), row});
}

void TCustomHexEditor::SwitchField()
{
    SetCol(std::max(2, GetOtherFieldCol(Col())));
}

void TCustomHexEditor::DeleteByKey(bool backwards)
{
    if (SelCount() > 0)
        DeleteSelection();
    else
        DeleteAtCursor(backwards);
}
