// The grid base's input: keys, mouse, wheel, focus, timers and posted
// messages, turned into the hooks of the derived control, and the grid's own
// default handling of them.
#include "customgrid.h"
#include "application.h"
#include "keymap.h"
#include "postedmessage.h"

#include <QCursor>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <algorithm>
#include <limits>

namespace {

// MouseDown starts FSelectTimer with this interval, and ScrollTowards moves at most one cell per
// axis on each tick. A drag held past the edge therefore scrolls about 16 cells a second (1000 /
// 60).
constexpr int SelectTimerInterval = 60; // ms between auto-scroll steps of a drag
// wheelEvent gathers angle deltas in FWheelRest until a whole notch is reached. A fine-grained
// wheel that sends 40 per event gives one step every third event.
constexpr int WheelNotch = 120;         // angle delta of one wheel notch
// Auto-scroll targets that are not a cell index.
constexpr int FirstInView = std::numeric_limits<int>::min();
// Both markers lie far below -1, so resolve in ScrollTowards can tell them apart from a cell index
// and from a negative "no cell" result of IndexAt.
constexpr int LastInView = FirstInView + 1;

// Only the three buttons the hooks know are mapped. Any other button (back, forward) gives false,
// and the callers drop the event.
bool ToMouseButton(Qt::MouseButton button, TMouseButton &result)
{
    switch (button) {
    case Qt::LeftButton: result = mbLeft; return true;
    case Qt::RightButton: result = mbRight; return true;
    case Qt::MiddleButton: result = mbMiddle; return true;
    default: return false;
    }
}

} // namespace

// --- Qt events ----------------------------------------------------------------------

// Every event reaches the grid through event() or, for the viewport (paint,
// mouse, wheel), viewportEvent(): no exception of a handler goes further.
bool TCustomGrid::event(QEvent *e)
{
    return RunHandler([&] {
        // Messages sent with PostMessage arrive as TPostedMessage events. They go to WndMessage
        // and are consumed here, so the base class never sees them.
        if (e->type() == TPostedMessage::EventType()) {
            const auto *message = static_cast<TPostedMessage *>(e);
            WndMessage(message->Msg, message->WParam, message->LParam);
            return true;
        }
        return QAbstractScrollArea::event(e);
    });
}

bool TCustomGrid::viewportEvent(QEvent *e)
{
    return RunHandler([&] { return QAbstractScrollArea::viewportEvent(e); });
}

void TCustomGrid::keyPressEvent(QKeyEvent *e)
{
    // A single press feeds both hooks: KeyDown first and then, when the stroke yields a character,
    // WMChar. A derived control therefore sees the key before its character.
    const TKeyStroke stroke = MapKeyStroke(*e);
    Word key = stroke.Key;
    KeyDown(key, stroke.Shift);
    if (stroke.HasChar)
        WMChar(stroke.Char);
    e->accept();
}

void TCustomGrid::inputMethodEvent(QInputMethodEvent *e)
{
    // Each UTF-16 unit of the committed text goes separately, so a character outside the BMP
    // arrives as two WMChar calls (a surrogate pair). Preedit text is not passed on.
    for (const QChar unit : e->commitString())
        WMChar(unit.unicode());
    e->accept();
}

QVariant TCustomGrid::inputMethodQuery(Qt::InputMethodQuery query) const
{
    // An input method places its window at the caret.
    if (query == Qt::ImCursorRectangle)
        return QRect(FCaretPos, FCaretMask.isNull() ? QSize(1, 1) : FCaretMask.size());
    return QAbstractScrollArea::inputMethodQuery(query);
}

bool TCustomGrid::focusNextPrevChild(bool next)
{
    // Returning false lets Tab and Shift+Tab reach keyPressEvent.
    if (WantsTab())
        return false;
    return QAbstractScrollArea::focusNextPrevChild(next);
}

TShiftState TCustomGrid::MouseShift(const QMouseEvent *e) const
{
    return ShiftStateOf(e->modifiers(), e->buttons());
}

void TCustomGrid::DispatchMouseDown(QMouseEvent *e, TShiftState extra)
{
    TMouseButton button;
    if (!ToMouseButton(e->button(), button))
        return;
    // Mouse events come through viewportEvent, so the position is relative to the viewport, the
    // same client coordinates MouseCoord and CellRect use.
    const QPoint pos = e->position().toPoint();
    MouseDown(button, MouseShift(e) | extra, pos.x(), pos.y());
}

void TCustomGrid::mousePressEvent(QMouseEvent *e)
{
    DispatchMouseDown(e, 0);
}

void TCustomGrid::mouseDoubleClickEvent(QMouseEvent *e)
{
    // Qt reports the second press of a double click as this event. It reaches MouseDown marked
    // ssDouble, and the default hook calls DblClick instead of moving the cell.
    DispatchMouseDown(e, ssDouble);
}

void TCustomGrid::mouseMoveEvent(QMouseEvent *e)
{
    const QPoint pos = e->position().toPoint();
    MouseMove(MouseShift(e), pos.x(), pos.y());
}

void TCustomGrid::mouseReleaseEvent(QMouseEvent *e)
{
    TMouseButton button;
    // MouseUp's default ignores which button was released, so releasing any mapped button ends the
    // selecting state.
    if (!ToMouseButton(e->button(), button))
        return;
    const QPoint pos = e->position().toPoint();
    MouseUp(button, MouseShift(e), pos.x(), pos.y());
}

void TCustomGrid::wheelEvent(QWheelEvent *e)
{
    const int delta = e->angleDelta().y();
    if ((delta > 0 && FWheelRest < 0) || (delta < 0 && FWheelRest > 0))
        FWheelRest = 0; // the wheel turned back: forget the other direction's rest
    // Positive deltas count up and negative ones down, using the vertical delta only. For example,
    // +60, +60, -30 gives FWheelRest 120 after the second event, hence one DoMouseWheelUp, leaving
    // 0. The -30 then resets nothing and stays as a rest of -30.
    FWheelRest += delta;
    const TShiftState shift = ShiftStateOf(e->modifiers(), e->buttons());
    const QPoint pos = e->position().toPoint();
    for (; FWheelRest >= WheelNotch; FWheelRest -= WheelNotch)
        DoMouseWheelUp(shift, pos);
    for (; FWheelRest <= -WheelNotch; FWheelRest += WheelNotch)
        DoMouseWheelDown(shift, pos);
    e->accept();
}

void TCustomGrid::focusInEvent(QFocusEvent *e)
{
    QAbstractScrollArea::focusInEvent(e);
    WMSetFocus();
}

void TCustomGrid::focusOutEvent(QFocusEvent *e)
{
    QAbstractScrollArea::focusOutEvent(e);
    WMKillFocus();
}

void TCustomGrid::changeEvent(QEvent *e)
{
    QAbstractScrollArea::changeEvent(e);
    if (e->type() == QEvent::FontChange)
        FontChanged();
}

void TCustomGrid::timerEvent(QTimerEvent *e)
{
    // Both timers deliver to this object, so the timer id tells them apart. A caret tick flips
    // FCaretBlinkOn and repaints only the caret rectangle, which PaintCaret then draws or skips.
    if (e->timerId() == FSelectTimer.timerId()) {
        WMTimer();
    } else if (e->timerId() == FCaretTimer.timerId()) {
        FCaretBlinkOn = !FCaretBlinkOn;
        InvalidateCaret();
    } else {
        QAbstractScrollArea::timerEvent(e);
    }
}

// --- Default hooks --------------------------------------------------------------------

bool TCustomGrid::SelectCell(int, int)
{
    return true;
}

void TCustomGrid::Paint() {}

void TCustomGrid::TopLeftChanged() {}

void TCustomGrid::Resize() {}

void TCustomGrid::KeyDown(Word &, TShiftState) {}

void TCustomGrid::WMChar(char16_t) {}

void TCustomGrid::DblClick() {}

void TCustomGrid::WMSetFocus()
{
    Invalidate();
}

void TCustomGrid::WMKillFocus()
{
    Invalidate();
}

void TCustomGrid::FontChanged()
{
    Invalidate();
}

void TCustomGrid::WMScroll() {}

void TCustomGrid::WndMessage(int, int, int) {}

void TCustomGrid::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    if (Button != mbLeft)
        return;
    // Focus is taken before the double-click check, so a double click also focuses the grid.
    if (!hasFocus())
        setFocus(Qt::MouseFocusReason);
    if (Shift & ssDouble) {
        DblClick();
        return;
    }
    const TGridCoord cell = MouseCoord(X, Y);
    // Fixed cells start no selection. Neither do points past the last cell, since MouseCoord gives
    // -1 there and -1 is below any fixed count.
    if (cell.X < FixedCols() || cell.Y < FixedRows())
        return;
    FSelectingState = true;
    FSelectTimer.start(SelectTimerInterval, this);
    // The selecting state and the timer are set before MoveColRow and stay set even when
    // SelectCell refuses the cell.
    MoveColRow(cell.X, cell.Y, true, true);
}

void TCustomGrid::MouseMove(TShiftState, int X, int Y)
{
    if (!FSelectingState)
        return;
    // Only cells in view: the timer scrolls towards a point beyond them.
    const TGridCoord cell = MouseCoord(X, Y);
    if (cell.X < FixedCols() || cell.Y < FixedRows())
        return;
    // MouseCoord also names cells beyond the client edge; CellStart is -1 for those, and the timer
    // handles them.
    if (CellStart(FCols, cell.X, ClientWidth()) < 0 || CellStart(FRows, cell.Y, ClientHeight()) < 0)
        return;
    // Moving only when the cell changes keeps SelectCell from being asked again while the mouse
    // stays within one cell.
    if (cell.X != FCol || cell.Y != FRow)
        MoveColRow(cell.X, cell.Y, true, false);
}

void TCustomGrid::MouseUp(TMouseButton, TShiftState, int, int)
{
    FSelectingState = false;
    FSelectTimer.stop();
}

void TCustomGrid::WMTimer()
{
    // The position is read from QCursor at each tick, so the view keeps scrolling while the mouse
    // rests beyond the edge and sends no moves.
    if (FSelectingState)
        ScrollTowards(viewport()->mapFromGlobal(QCursor::pos()));
}

void TCustomGrid::ScrollTowards(QPoint clientPos)
{
    // Without a scrolling column or row there is no cell to move to.
    if (ColCount() <= FixedCols() || RowCount() <= FixedRows())
        return;
    // Per axis: one cell back when the point lies before the scrolling
    // cells, one cell on when it lies past the wholly visible ones, and then
    // the cell at the point, or the first or last one in view.
    const auto step = [](const TGridAxis &axis, int pos, int extent, int maxFirst, int &first) {
        const std::int64_t fixedExtent = axis.FixedExtent();
        const int fit = axis.FitCount(axis.First(), extent - fixedExtent);
        // Example with 20 fixed pixels, First 5 and rows of 18 pixels. A point at 10 sets first to
        // 4 (never below FixedCount) and returns FirstInView. A point past the fitted rows sets
        // first to min(maxFirst, 6). A point at 56 gives IndexAt(5, 36), which is row 7.
        if (pos < fixedExtent) {
            first = std::max(axis.FixedCount(), axis.First() - 1);
            return FirstInView;
        }
        // A partly shown last cell counts as past the visible ones, so pointing at it scrolls on
        // rather than selecting it.
        if (pos >= fixedExtent + axis.Sum(axis.First(), axis.First() + fit)) {
            first = std::min(maxFirst, axis.First() + 1);
            return LastInView;
        }
        first = axis.First();
        return axis.IndexAt(axis.First(), pos - fixedExtent);
    };
    int left = LeftCol();
    int top = TopRow();
    int col = step(FCols, clientPos.x(), ClientWidth(), MaxLeftCol(), left);
    int row = step(FRows, clientPos.y(), ClientHeight(), MaxTopRow(), top);
    // The view moves first, so resolve reads the new First when it turns the markers into indices.
    if (SetTopLeft(left, top))
        TopLeftChanged();
    // LastInView becomes the last wholly visible cell of the new view, at least First when none
    // fits wholly, and never past the last cell. A negative index keeps the current cell.
    const auto resolve = [](const TGridAxis &axis, int index, int extent, int current) {
        if (index == FirstInView)
            return axis.First();
        if (index == LastInView) {
            const int fit = axis.FitCount(axis.First(), extent - axis.FixedExtent());
            return std::min(axis.Count() - 1, axis.First() + std::max(1, fit) - 1);
        }
        return index < 0 ? current : index;
    };
    col = resolve(FCols, col, ClientWidth(), FCol);
    row = resolve(FRows, row, ClientHeight(), FRow);
    if (col != FCol || row != FRow)
        MoveColRow(col, row, true, false);
}

bool TCustomGrid::DefaultMouseWheel(bool down)
{
    // Row stays within FixedRows .. RowCount - 1, and MoveColRow with Show scrolls the new row
    // into view. At either end nothing moves, but the step is still reported as handled.
    if (down) {
        if (FRow + 1 < RowCount())
            MoveColRow(FCol, FRow + 1, true, true);
    } else if (FRow - 1 >= FixedRows()) {
        MoveColRow(FCol, FRow - 1, true, true);
    }
    return true;
}

bool TCustomGrid::DoMouseWheelDown(TShiftState, QPoint)
{
    return DefaultMouseWheel(true);
}

bool TCustomGrid::DoMouseWheelUp(TShiftState, QPoint)
{
    return DefaultMouseWheel(false);
}
