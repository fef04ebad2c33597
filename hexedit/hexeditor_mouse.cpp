// The mouse, the wheel and scrolling: clicks and drag selection (with the
// grid's auto-scroll timer), a click inside the selection, the pointer shape,
// wheel paging and keeping the caret on its cell when the view moves.
#include "hexeditor.h"

#include <QApplication>
#include <QCursor>
#include <QWheelEvent>
#include <algorithm>

// ---- Mouse coordinates --------------------------------------------------------------------

void TCustomHexEditor::AdjustMouseCoord(int &X, int &Y, TGridCoord &coord)
{
    coord = MouseCoord(X, Y);
    if (!FInsertMode)
        return;
    // Insert mode: a click picks the gap between two characters, so the
    // right half of a character means the gap after it.
    const int lastHexCol = 2 * FBytesPerRow + 1;
    const int lastCol = ColCount() - 1;
    const int halfChar = FCharWidth / 2;
    TRect r = CellRect(coord.X, coord.Y);
    if (X >= r.Left + halfChar && coord.X != lastHexCol && coord.X != lastCol) {
        X = r.Right + 1;
        ++coord.X;
        r = CellRect(coord.X, coord.Y);
    }
    // Behind the last character of a row: the start of the next row, in the
    // same field.
    if ((coord.X == lastCol || coord.X == lastHexCol) && X - r.Left > halfChar) {
        const int firstCol = coord.X == lastCol ? 2 * FBytesPerRow + 3 : 2;
        X = CellRect(firstCol, coord.Y).Left;
        Y += DefaultRowHeight();
        coord = {firstCol, coord.Y + 1};
    }
}

bool TCustomHexEditor::InFixedArea(int X, int Y) const
{
    const TGridCoord coord = MouseCoord(X, Y);
    return coord.X < 2 || coord.Y < 2;
}

bool TCustomHexEditor::IsSelectedAt(int X, int Y)
{
    if (SelCount() == 0 || DataSize() == 0 || InFixedArea(X, Y))
        return false;
    const TGridCoord coord = MouseCoord(X, Y);
    const int pos = GetPosAtCursor(coord.X, coord.Y);
    return pos >= 0 && pos < DataSize() && IsSelected(pos);
}

bool TCustomHexEditor::MouseOverSelection()
{
    const QPoint pos = viewport()->mapFromGlobal(QCursor::pos());
    return IsSelectedAt(pos.x(), pos.y());
}

// ---- Buttons ------------------------------------------------------------------------------

void TCustomHexEditor::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    FSelecting = false;
    FClickInSelection = false;
    TGridCoord coord{-1, -1};
    if (Button == mbLeft)
        AdjustMouseCoord(X, Y, coord);

    // A press on the selection keeps it (a drag may start from it); a press
    // on the fixed cells moves nothing. Both only take the focus.
    const bool overSelection = MouseOverSelection();
    const bool gridHandles = !overSelection && !InFixedArea(X, Y);
    if (gridHandles) {
        TCustomGrid::MouseDown(Button, Shift, X, Y);
    } else if (CanFocus() || window() == this) {
        setFocus(Qt::MouseFocusReason);
    }

    // A click into a window that is not active activates it with the focus
    // on this control.
    if (window() != this && window()->focusWidget() == this && !window()->isActiveWindow()) {
        window()->activateWindow();
        setFocus(Qt::MouseFocusReason);
    }

    if (Button == mbLeft && !overSelection && coord.X >= 2 && coord.Y >= 2) {
        // The moves of the drag extend the selection from the pressed cell.
        ResetSelection(true);
        if (!(Shift & ssDouble))
            FSelecting = true;
    }
    if (Button == mbLeft && overSelection) {
        FClickInSelection = true;
        FClickPoint = QPoint(X, Y);
    }
    if (OnMouseDown && (gridHandles || Focused()))
        OnMouseDown(this, Button, Shift, X, Y);
}

void TCustomHexEditor::MouseMove(TShiftState Shift, int X, int Y)
{
    if (Shift == ssLeft) {
        TGridCoord coord;
        AdjustMouseCoord(X, Y, coord);
    }
    TCustomGrid::MouseMove(Shift, X, Y);
    if (OnMouseMove)
        OnMouseMove(this, Shift, X, Y);
    // A press on the selection counts as a click only until the mouse moves.
    if (FClickInSelection)
        FClickInSelection = QPoint(X, Y) == FClickPoint;

    const bool arrow = Shift == 0 && (IsSelectedAt(X, Y) || InFixedArea(X, Y));
    SetCursorShape(arrow ? Qt::ArrowCursor : Qt::IBeamCursor);
}

void TCustomHexEditor::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TGridCoord coord;
    AdjustMouseCoord(X, Y, coord);
    TCustomGrid::MouseUp(Button, Shift, X, Y);
    if (OnMouseUp)
        OnMouseUp(this, Button, Shift, X, Y);
    if (FClickInSelection) {
        // A click on the selection without a move drops it and puts the
        // cursor on the clicked byte.
        FClickInSelection = false;
        ResetSelection(true);
        const TGridCoord cell = MouseCoord(X, Y);
        MoveColRow(cell.X, cell.Y, true, true);
    }
}

void TCustomHexEditor::WMTimer()
{
    // Auto-scroll of a drag only while the mouse names a cell in both axes.
    if (!InSelectingState())
        return;
    QPoint pos = viewport()->mapFromGlobal(QCursor::pos());
    int x = pos.x();
    int y = pos.y();
    TGridCoord coord;
    AdjustMouseCoord(x, y, coord);
    if (coord.X != -1 && coord.Y != -1)
        TCustomGrid::WMTimer();
}

// ---- Wheel and scrolling ------------------------------------------------------------------

// One notch scrolls the rows the desktop asks for (three by default); the
// cursor stays.
bool TCustomHexEditor::DoMouseWheelDown(TShiftState Shift, QPoint MousePos)
{
    if (Shift != 0)
        return TCustomGrid::DoMouseWheelDown(Shift, MousePos);
    ScrollRows(QApplication::wheelScrollLines());
    return true;
}

bool TCustomHexEditor::DoMouseWheelUp(TShiftState Shift, QPoint MousePos)
{
    if (Shift != 0)
        return TCustomGrid::DoMouseWheelUp(Shift, MousePos);
    ScrollRows(-QApplication::wheelScrollLines());
    return true;
}

void TCustomHexEditor::ScrollRows(int rows)
{
    const std::int64_t top = std::int64_t(TopRow()) + rows;
    SetTopRow(int(std::clamp<std::int64_t>(top, 2, std::max(MaxTopRow(), TopRow()))));
    UpdateCaretPos();
}

void TCustomHexEditor::wheelEvent(QWheelEvent *e)
{
    const QPoint pixels = e->pixelDelta();
    if (pixels.isNull() || e->modifiers() != Qt::NoModifier) {
        FWheelPixels = 0;
        TCustomGrid::wheelEvent(e);
        return;
    }
    if ((pixels.y() > 0) != (FWheelPixels > 0))
        FWheelPixels = 0; // the fingers turned back
    FWheelPixels += pixels.y();
    const int rowHeight = std::max(DefaultRowHeight(), 1);
    const int rows = FWheelPixels / rowHeight;
    FWheelPixels -= rows * rowHeight;
    if (rows != 0)
        ScrollRows(-rows);
    e->accept();
}

void TCustomHexEditor::TopLeftChanged()
{
    TCustomGrid::TopLeftChanged();
    UpdateCaretPos();
    if (OnTopLeftChanged)
        OnTopLeftChanged(this);
}

void TCustomHexEditor::WMScroll()
{
    TCustomGrid::WMScroll();
    UpdateCaretPos();
}
