// The grid base's geometry: cell counts and sizes, the current cell, the
// view (first visible scrolling row and column) and the scroll bars.
#include "customgrid.h"
#include "application.h"

#include <QScrollBar>
#include <algorithm>
#include <limits>

namespace {

int ClampToInt(std::int64_t value)
{
    // Sums are 64-bit, so long axes cannot overflow, and are clamped here into int range.
    return int(std::clamp<std::int64_t>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

} // namespace

TCustomGrid::TCustomGrid(QWidget *parent)
    : QAbstractScrollArea(parent)
{
    // The defaults are a 5x5 grid with one fixed column and row; the current cell starts at (1,1),
    // the first scrolling cell.
    FCols.SetDefaultSize(64);
    FRows.SetDefaultSize(24);
    FCols.SetCount(5);
    FRows.SetCount(5);
    FCols.SetFixedCount(1);
    FRows.SetFixedCount(1);
    FCol = 1;
    FRow = 1;
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled);
    viewport()->setAutoFillBackground(false);
    // An opaque paint event must paint the whole viewport itself, because Qt does not clear it
    // first.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setMouseTracking(true);
    // A single step of 1 makes the scroll bar values count rows and columns, not pixels.
    verticalScrollBar()->setSingleStep(1);
    horizontalScrollBar()->setSingleStep(1);
    SetBorderStyle(bsSingle);
    SetScrollBars(ssBoth);
    UpdateScrollBars();
}

TCustomGrid::~TCustomGrid() = default;

// --- Counts and sizes -------------------------------------------------------------

void TCustomGrid::SetColCount(int value)
{
    FCols.SetCount(value);
    // The current cell is pulled back inside the new counts before the scroll bars are recomputed.
    CountsChanged();
}

void TCustomGrid::SetRowCount(int value)
{
    FRows.SetCount(value);
    CountsChanged();
}

void TCustomGrid::SetFixedCols(int value)
{
    FCols.SetFixedCount(value);
    CountsChanged();
}

void TCustomGrid::SetFixedRows(int value)
{
    FRows.SetFixedCount(value);
    CountsChanged();
}

void TCustomGrid::SetColWidths(int index, int value)
{
    FCols.SetSize(index, value);
    // A size change alters how many cells fit, so the scroll ranges are recomputed.
    UpdateScrollBars();
    Invalidate();
}

void TCustomGrid::SetRowHeights(int index, int value)
{
    FRows.SetSize(index, value);
    UpdateScrollBars();
    Invalidate();
}

void TCustomGrid::SetDefaultColWidth(int value)
{
    FCols.SetDefaultSize(value);
    UpdateScrollBars();
    Invalidate();
}

void TCustomGrid::SetDefaultRowHeight(int value)
{
    FRows.SetDefaultSize(value);
    UpdateScrollBars();
    Invalidate();
}

void TCustomGrid::CountsChanged()
{
    const auto keepInside = [](int current, const TGridAxis &axis) {
        // Example for keepInside: with count 3, fixed 1 and current 5, the result is 2; with count
        // 1 and fixed 1 it is 0; with count 0 it is clamped to 0.
        current = std::min(current, axis.Count() - 1);
        if (current < axis.FixedCount() && axis.Count() > axis.FixedCount())
            current = axis.FixedCount();
        return std::max(0, current);
    };
    FCol = keepInside(FCol, FCols);
    FRow = keepInside(FRow, FRows);
    UpdateScrollBars();
    Invalidate();
}

// --- Geometry ---------------------------------------------------------------------

int TCustomGrid::ClientWidth() const
{
    return viewport()->width();
}

int TCustomGrid::ClientHeight() const
{
    return viewport()->height();
}

std::int64_t TCustomGrid::CellStart(const TGridAxis &axis, int index, int extent)
{
    // -1 means the cell starts nowhere inside the client area.
    if (index < 0 || index >= axis.Count())
        return -1;
    std::int64_t start;
    // Fixed cells are laid out from 0. Scrolling cells come after the fixed band, counted from
    // First(), and cells scrolled off before First() are not shown.
    if (index < axis.FixedCount())
        start = axis.Sum(0, index);
    else if (index < axis.First())
        return -1;
    else
        start = axis.FixedExtent() + axis.Sum(axis.First(), index);
    // A cell starting at or past the client edge counts as not visible; one that only begins
    // inside is visible.
    return start < extent ? start : -1;
}

TRect TCustomGrid::CellRect(int ACol, int ARow) const
{
    const std::int64_t x = CellStart(FCols, ACol, ClientWidth());
    const std::int64_t y = CellStart(FRows, ARow, ClientHeight());
    if (x < 0 || y < 0)
        return {};
    // Only the start is checked, so the rectangle can extend past the client edge.
    return {int(x), int(y), int(x) + FCols.Size(ACol), int(y) + FRows.Size(ARow)};
}

int TCustomGrid::CoordAt(const TGridAxis &axis, int pos)
{
    if (axis.Count() == 0)
        return -1;
    // An empty axis gives -1, and positions before the grid map to cell 0.
    if (pos < 0)
        return 0;
    const std::int64_t fixedExtent = axis.FixedExtent();
    // A position inside the fixed band searches the fixed cells from 0. Any other position
    // searches from First(), measured from the end of the band.
    if (pos < fixedExtent)
        return axis.IndexAt(0, pos);
    return axis.IndexAt(axis.First(), pos - fixedExtent);
}

TGridCoord TCustomGrid::MouseCoord(int X, int Y) const
{
    return {CoordAt(FCols, X), CoordAt(FRows, Y)};
}

void TCustomGrid::CalcAxisDrawInfo(const TGridAxis &axis, int extent, TGridAxisDrawInfo &info)
{
    const std::int64_t fixedExtent = axis.FixedExtent();
    const int first = axis.First();
    // The number of cells from First() that fit in the space left after the fixed band.
    const int fit = axis.FitCount(first, extent - fixedExtent);
    info.FixedBoundary = ClampToInt(fixedExtent);
    info.GridExtent = extent;
    // The grid boundary is the end of the last cell, or the client extent if the cells run past
    // it.
    info.GridBoundary = ClampToInt(std::min<std::int64_t>(extent, fixedExtent + axis.Sum(first, axis.Count())));
    // When no cell fits fully, fit is 0 and this becomes first - 1.
    info.LastFullVisibleCell = first + fit - 1;
    info.FullVisBoundary = ClampToInt(fixedExtent + axis.Sum(first, first + fit));
    info.FixedCellCount = axis.FixedCount();
    info.FirstGridCell = first;
    info.GridCellCount = axis.Count();
}

void TCustomGrid::CalcDrawInfo(TGridDrawInfo &info) const
{
    CalcAxisDrawInfo(FCols, ClientWidth(), info.Horz);
    CalcAxisDrawInfo(FRows, ClientHeight(), info.Vert);
}

int TCustomGrid::VisibleRowCount() const
{
    if (FRows.Count() <= FRows.FixedCount())
        return 0;
    // At least 1 is reported, even when no row fits fully, while any scrolling row exists.
    return std::max(1, FRows.FitCount(FRows.First(), ClientHeight() - FRows.FixedExtent()));
}

int TCustomGrid::VisibleColCount() const
{
    if (FCols.Count() <= FCols.FixedCount())
        return 0;
    return std::max(1, FCols.FitCount(FCols.First(), ClientWidth() - FCols.FixedExtent()));
}

// --- The view ---------------------------------------------------------------------

int TCustomGrid::FirstShowing(const TGridAxis &axis, int index, int extent)
{
    // The space after the fixed band is passed, with the fixed count as the lower bound for the
    // result.
    return axis.FirstFitting(index, extent - axis.FixedExtent(), axis.FixedCount());
}

int TCustomGrid::MaxFirst(const TGridAxis &axis, int extent)
{
    // Without scrolling cells there is nothing to scroll, so the first cell stays at the fixed
    // count.
    if (axis.Count() <= axis.FixedCount())
        return axis.FixedCount();
    // The largest first cell is the one from which the last cell still shows.
    return FirstShowing(axis, axis.Count() - 1, extent);
}

int TCustomGrid::MaxTopRow() const
{
    return MaxFirst(FRows, ClientHeight());
}

int TCustomGrid::MaxLeftCol() const
{
    return MaxFirst(FCols, ClientWidth());
}

bool TCustomGrid::SetTopLeft(int leftCol, int topRow)
{
    // The max() keeps the range valid when the maximum comes out below the fixed count.
    leftCol = std::clamp(leftCol, FCols.FixedCount(), std::max(FCols.FixedCount(), MaxLeftCol()));
    topRow = std::clamp(topRow, FRows.FixedCount(), std::max(FRows.FixedCount(), MaxTopRow()));
    // Returns false without repainting; callers send TopLeftChanged only on true.
    if (leftCol == LeftCol() && topRow == TopRow())
        return false;
    FCols.SetFirst(leftCol);
    FRows.SetFirst(topRow);
    UpdateScrollBars();
    Invalidate();
    return true;
}

void TCustomGrid::SetTopRow(int value)
{
    if (SetTopLeft(LeftCol(), value))
        TopLeftChanged();
}

void TCustomGrid::SetLeftCol(int value)
{
    if (SetTopLeft(value, TopRow()))
        TopLeftChanged();
}

void TCustomGrid::ScrollIntoView(int ACol, int ARow)
{
    const auto firstFor = [](const TGridAxis &axis, int index, int extent) {
        // Fixed cells are always visible, so the view is kept. A cell before the view becomes the
        // first, a fully visible cell keeps the view, and a cell after it is scrolled until it
        // just shows.
        if (index < axis.FixedCount())
            return axis.First();
        if (index < axis.First())
            return index;
        const int lastFull = axis.First() + axis.FitCount(axis.First(), extent - axis.FixedExtent()) - 1;
        if (index <= lastFull)
            return axis.First();
        return FirstShowing(axis, index, extent);
    };
    if (SetTopLeft(firstFor(FCols, ACol, ClientWidth()), firstFor(FRows, ARow, ClientHeight())))
        TopLeftChanged();
}

// --- The current cell -------------------------------------------------------------

void TCustomGrid::MoveColRow(int ACol, int ARow, bool MoveAnchor, bool Show)
{
    Q_UNUSED(MoveAnchor); // no range selection: the anchor is always the current cell
    // Out-of-range coordinates are ignored without calling SelectCell.
    if (ACol < 0 || ACol >= ColCount() || ARow < 0 || ARow >= RowCount())
        return;
    // SelectCell can refuse the move, which leaves the current cell unchanged.
    if (!SelectCell(ACol, ARow))
        return;
    const bool moved = ACol != FCol || ARow != FRow;
    FCol = ACol;
    FRow = ARow;
    if (Show)
        ScrollIntoView(ACol, ARow);
    // A repaint is requested only for a real move; scrolling in ScrollIntoView repaints on its
    // own.
    if (moved)
        Invalidate();
}

void TCustomGrid::SetCol(int value)
{
    // Setting the current value does nothing, not even a SelectCell call.
    if (value != FCol)
        MoveColRow(value, FRow, true, true);
}

void TCustomGrid::SetRow(int value)
{
    if (value != FRow)
        MoveColRow(FCol, value, true, true);
}

// --- Scroll bars ------------------------------------------------------------------

void TCustomGrid::ApplyScrollBars()
{
    // The client size may have changed the maximum, so the view is clamped again first.
    FCols.SetFirst(std::clamp(LeftCol(), FCols.FixedCount(), std::max(FCols.FixedCount(), MaxLeftCol())));
    FRows.SetFirst(std::clamp(TopRow(), FRows.FixedCount(), std::max(FRows.FixedCount(), MaxTopRow())));
    QScrollBar *vert = verticalScrollBar();
    // Scroll values are offsets past the fixed cells. For example, with fixed 1, MaxTopRow 10 and
    // TopRow 4, the range is 0..9 and the value is 3.
    vert->setRange(0, std::max(0, MaxTopRow() - FRows.FixedCount()));
    vert->setPageStep(std::max(1, VisibleRowCount()));
    vert->setValue(TopRow() - FRows.FixedCount());
    QScrollBar *horz = horizontalScrollBar();
    horz->setRange(0, std::max(0, MaxLeftCol() - FCols.FixedCount()));
    horz->setPageStep(std::max(1, VisibleColCount()));
    horz->setValue(LeftCol() - FCols.FixedCount());
}

void TCustomGrid::UpdateScrollBars()
{
    // Showing or hiding a scroll bar resizes the client area, which comes
    // back here; such a nested call only asks for one more pass.
    if (FUpdatingScrollBars) {
        FScrollBarsDirty = true;
        return;
    }
    const int oldTop = TopRow();
    const int oldLeft = LeftCol();
    FUpdatingScrollBars = true;
    // At most four passes, so scroll bars that keep appearing and disappearing cannot loop
    // forever.
    for (int pass = 0; pass < 4; ++pass) {
        FScrollBarsDirty = false;
        ApplyScrollBars();
        if (!FScrollBarsDirty)
            break;
    }
    FUpdatingScrollBars = false;
    // Compared with the view before the passes, since clamping in ApplyScrollBars may have moved
    // it.
    if (TopRow() != oldTop || LeftCol() != oldLeft) {
        Invalidate();
        TopLeftChanged();
    }
    if (FResizePending) {
        // The client area changed size while the scroll bars were being set:
        // report it once the current operation has finished.
        FResizePending = false;
        // Queued, so ClientResized runs after the current event and its handlers have finished.
        QMetaObject::invokeMethod(this, [this] { ClientResized(); }, Qt::QueuedConnection);
    }
}

void TCustomGrid::resizeEvent(QResizeEvent *e)
{
    QAbstractScrollArea::resizeEvent(e);
    // During a scroll-bar update a resize only asks for another pass and a later ClientResized.
    if (FUpdatingScrollBars) {
        FScrollBarsDirty = true;
        FResizePending = true;
        return;
    }
    ClientResized();
}

void TCustomGrid::ClientResized()
{
    // Both the frame and the client area report resizes; act once per new
    // client size.
    if (viewport()->size() == FResizedClientSize)
        return;
    // Stored before UpdateScrollBars, so a nested resize to the same size returns early.
    FResizedClientSize = viewport()->size();
    UpdateScrollBars();
    // Resize() is called after the scroll bars match the new client size.
    Resize();
}

void TCustomGrid::scrollContentsBy(int, int)
{
    // Ignores the scroll that ApplyScrollBars' own setValue calls cause.
    if (FUpdatingScrollBars)
        return;
    // Called from a scroll bar's signal, inside Qt's dispatch.
    RunHandler([&] {
        // Scroll values are turned back into cell indices by adding the fixed counts.
        if (SetTopLeft(FCols.FixedCount() + horizontalScrollBar()->value(),
                       FRows.FixedCount() + verticalScrollBar()->value()))
            TopLeftChanged();
        WMScroll();
    });
}

void TCustomGrid::SetScrollBars(TScrollStyle value)
{
    FScrollBars = value;
    const bool horz = value == ssHorizontal || value == ssBoth;
    const bool vert = value == ssVertical || value == ssBoth;
    // A permitted scroll bar appears only when there is something to scroll.
    setHorizontalScrollBarPolicy(horz ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(vert ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    UpdateScrollBars();
}

// --- Appearance -------------------------------------------------------------------

void TCustomGrid::SetBorderStyle(TBorderStyle value)
{
    FBorderStyle = value;
    if (value == bsSingle) {
        // A one-pixel plain box frame; any other style removes the frame.
        setFrameStyle(QFrame::Box | QFrame::Plain);
        setLineWidth(1);
    } else {
        setFrameStyle(QFrame::NoFrame);
    }
}

void TCustomGrid::SetColor(TColor value)
{
    // An unchanged colour does not repaint.
    if (FColor == value)
        return;
    FColor = value;
    Invalidate();
}

void TCustomGrid::SetFontColor(TColor value)
{
    if (FFontColor == value)
        return;
    FFontColor = value;
    Invalidate();
}

bool TCustomGrid::Focused() const
{
    return hasFocus();
}

void TCustomGrid::Invalidate()
{
    // update() schedules one repaint instead of painting immediately.
    viewport()->update();
}

void TCustomGrid::SetCursorShape(Qt::CursorShape shape)
{
    FCursorShape = shape;
    viewport()->setCursor(shape);
}
