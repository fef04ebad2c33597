// The grid base: a scrolling grid of cells with fixed leading columns and
// rows, painted entirely by the derived control.
//
// It is built for grids of more than a hundred million rows: rows take
// DefaultRowHeight unless set explicitly (kept sparsely), the view scrolls by
// whole rows and whole columns, and every geometric query costs O(1) or
// O(visible cells). No pixel offset of the whole grid is ever computed.
#pragma once

#include "canvas.h"
#include "colors.h"
#include "gridaxis.h"
#include "types.h"

#include <QAbstractScrollArea>
#include <QBasicTimer>
#include <QImage>
#include <cstdint>

class QMouseEvent;
class QPainter;

enum TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };
enum TBorderStyle { bsNone, bsSingle };

// Per axis: where the fixed cells end, where the last visible cell ends and
// how far the client area reaches (all in client pixels).
struct TGridAxisDrawInfo {
    int FixedBoundary = 0;
    int GridBoundary = 0;
    int GridExtent = 0;
    int LastFullVisibleCell = 0;
    int FullVisBoundary = 0;
    int FixedCellCount = 0;
    int FirstGridCell = 0;
    int GridCellCount = 0;
};

struct TGridDrawInfo {
    TGridAxisDrawInfo Horz;
    TGridAxisDrawInfo Vert;
};

// A message posted to a control's own window, delivered after the current
// handler returns.
void PostMessage(QObject *target, int msg, int wParam, int lParam);

// Whether the key (VK_SHIFT, VK_CONTROL) or the mouse button (VK_LBUTTON) is
// down right now.
bool GetKeyState(int virtualKey);

class TCustomGrid : public QAbstractScrollArea {
    Q_OBJECT

public:
    explicit TCustomGrid(QWidget *parent = nullptr);
    ~TCustomGrid() override;

    // --- Grid size and cell sizes -------------------------------------------------
    // Changing a count keeps the existing cells; new ones take the default
    // size. The current cell and the view stay inside the new count.
    int ColCount() const { return FCols.Count(); }
    void SetColCount(int value);
    int RowCount() const { return FRows.Count(); }
    void SetRowCount(int value);
    // Fixed counts are limited to 0 .. the cell count.
    int FixedCols() const { return FCols.FixedCount(); }
    void SetFixedCols(int value);
    int FixedRows() const { return FRows.FixedCount(); }
    void SetFixedRows(int value);
    // A negative width or height is taken as 0: the cell takes no space.
    int ColWidths(int index) const { return FCols.Size(index); }
    void SetColWidths(int index, int value);
    int RowHeights(int index) const { return FRows.Size(index); }
    void SetRowHeights(int index, int value);
    int DefaultColWidth() const { return FCols.DefaultSize(); }
    // Every column takes the new width; explicit widths are dropped.
    void SetDefaultColWidth(int value);
    int DefaultRowHeight() const { return FRows.DefaultSize(); }
    // Every row takes the new height; explicit row heights are dropped.
    void SetDefaultRowHeight(int value);

    // --- Current cell and view -----------------------------------------------------
    int Col() const { return FCol; }
    void SetCol(int value);
    int Row() const { return FRow; }
    void SetRow(int value);
    // Asks SelectCell and, when it agrees, makes the cell current; with Show
    // the cell is scrolled into view.
    void MoveColRow(int ACol, int ARow, bool MoveAnchor, bool Show);
    // First visible scrolling row and column. Writing limits the value to
    // FixedRows .. MaxTopRow (FixedCols .. MaxLeftCol) and calls
    // TopLeftChanged when the view moved.
    int TopRow() const { return FRows.First(); }
    void SetTopRow(int value);
    int LeftCol() const { return FCols.First(); }
    void SetLeftCol(int value);
    // The highest TopRow: the one that shows the last row wholly at the
    // bottom (the last row itself when it is higher than the client area).
    int MaxTopRow() const;
    int MaxLeftCol() const;
    // Scrolling rows wholly visible below the fixed rows (at least 1 when
    // any scrolling row exists).
    int VisibleRowCount() const;
    int VisibleColCount() const;
    // The cell's whole rectangle in client coordinates when any part of it
    // lies in the client area (fixed cells count as visible there too); all
    // zero when the cell is not visible or does not exist.
    TRect CellRect(int ACol, int ARow) const;
    // The cell under a client point, also beyond the client area; -1 in an
    // axis beyond the last cell. A point before the first cell (negative)
    // counts as in the first cell, so a drag above or left of the grid still
    // names a cell.
    TGridCoord MouseCoord(int X, int Y) const;
    void CalcDrawInfo(TGridDrawInfo &info) const;

    // --- Appearance ----------------------------------------------------------------
    TColor Color() const { return FColor; }
    void SetColor(TColor value);
    TColor FontColor() const { return FFontColor; }
    void SetFontColor(TColor value);
    TScrollStyle ScrollBars() const { return FScrollBars; }
    void SetScrollBars(TScrollStyle value);
    TBorderStyle BorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TBorderStyle value);
    // The canvas; it paints only inside Paint.
    TCanvas *Canvas() { return &FCanvas; }
    bool Focused() const;
    void Invalidate();
    // The pointer shape shown over the control.
    void SetCursorShape(Qt::CursorShape shape);
    Qt::CursorShape CursorShape() const { return FCursorShape; }

    // --- Caret: an inverting shape drawn over the painted cells ----------------------
    // Creates the caret, hidden, with its shape: the white pixels of the mask
    // invert what lies under them. Replaces an existing caret.
    void CreateCaret(const QImage &mask);
    void SetCaretPos(int x, int y);
    QPoint CaretPos() const { return FCaretPos; }
    // Hiding is counted: the caret shows once every HideCaret (and the
    // hidden state of CreateCaret) has been undone by a ShowCaret.
    void ShowCaret();
    void HideCaret();
    void DestroyCaret();
    bool CaretExists() const { return !FCaretMask.isNull(); }
    bool CaretVisible() const { return CaretExists() && FCaretHideCount == 0; }
    const QImage &CaretMask() const { return FCaretMask; }

protected:
    // --- Hooks of the derived control ------------------------------------------------
    // The defaults: SelectCell agrees; Paint, TopLeftChanged, Resize, KeyDown,
    // WMChar, DblClick, WMScroll and WndMessage do nothing; WMSetFocus,
    // WMKillFocus and FontChanged repaint. The mouse defaults are the grid's
    // own handling: a left press takes the focus; on a scrolling cell it
    // enters the selecting state, starts the 60 ms timer and moves the
    // current cell there (a double click calls DblClick instead and moves
    // nothing). While selecting, MouseMove moves the current cell to the
    // visible scrolling cell under the mouse, each timer tick (WMTimer) makes
    // one ScrollTowards step to the mouse, and MouseUp ends the selecting
    // state. The wheel defaults are DefaultMouseWheel.
    virtual bool SelectCell(int ACol, int ARow);
    virtual void Paint();
    virtual void TopLeftChanged();
    virtual void Resize();
    virtual void KeyDown(Word &Key, TShiftState Shift);
    // A typed character (UTF-16 unit); also each unit of text that an input
    // method commits.
    virtual void WMChar(char16_t ch);
    virtual void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y);
    virtual void MouseMove(TShiftState Shift, int X, int Y);
    virtual void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y);
    virtual void DblClick();
    // One wheel notch; MousePos in client coordinates. Return true when the
    // step was handled.
    virtual bool DoMouseWheelDown(TShiftState Shift, QPoint MousePos);
    virtual bool DoMouseWheelUp(TShiftState Shift, QPoint MousePos);
    virtual void WMSetFocus();
    virtual void WMKillFocus();
    // A tick of the 60 ms selection timer.
    virtual void WMTimer();
    virtual void FontChanged();
    // A vertical or horizontal scroll-bar move.
    virtual void WMScroll();
    // A message posted with PostMessage.
    virtual void WndMessage(int msg, int wParam, int lParam);
    // Whether Tab (and Shift+Tab) go to KeyDown instead of moving the focus.
    virtual bool WantsTab() const { return false; }

    // The grid's own mouse selecting state (between a left press on a data
    // cell and its release).
    bool InSelectingState() const { return FSelectingState; }
    // The grid's handling of a wheel step: moves Row by one.
    bool DefaultMouseWheel(bool down);
    // Scrolls towards a client point beyond the visible cells and moves the
    // current cell there (one auto-scroll tick).
    void ScrollTowards(QPoint clientPos);

    // Qt plumbing.
    bool event(QEvent *e) override;
    bool viewportEvent(QEvent *e) override;
    void paintEvent(QPaintEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void inputMethodEvent(QInputMethodEvent *e) override;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;
    void wheelEvent(QWheelEvent *e) override;
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;
    void changeEvent(QEvent *e) override;
    void timerEvent(QTimerEvent *e) override;
    void scrollContentsBy(int dx, int dy) override;
    bool focusNextPrevChild(bool next) override;

private:
    int ClientWidth() const;
    int ClientHeight() const;
    // The client offset of a cell's start on one axis, or -1 when the cell
    // is not visible there.
    static std::int64_t CellStart(const TGridAxis &axis, int index, int extent);
    static int CoordAt(const TGridAxis &axis, int pos);
    static void CalcAxisDrawInfo(const TGridAxis &axis, int extent, TGridAxisDrawInfo &info);
    static int MaxFirst(const TGridAxis &axis, int extent);
    // The first scrolling cell that shows cell index wholly (or at the start).
    static int FirstShowing(const TGridAxis &axis, int index, int extent);
    void ClientResized();
    // Keeps the current cell and the view inside the counts.
    void CountsChanged();
    void UpdateScrollBars();
    void ApplyScrollBars();
    void ScrollIntoView(int ACol, int ARow);
    // Moves the view; returns whether it moved (the caller reports it).
    bool SetTopLeft(int leftCol, int topRow);
    void InvalidateCaret();
    void RestartCaretBlink();
    void PaintCaret(QPainter &painter);
    TShiftState MouseShift(const QMouseEvent *e) const;
    void DispatchMouseDown(QMouseEvent *e, TShiftState extra);

    TGridAxis FCols;
    TGridAxis FRows;
    int FCol = 0;
    int FRow = 0;
    bool FUpdatingScrollBars = false;
    bool FScrollBarsDirty = false;
    QSize FResizedClientSize; // the client size that Resize was last called for
    bool FResizePending = false;
    int FWheelRest = 0;
    TColor FColor = clWindow;
    TColor FFontColor = clWindowText;
    TScrollStyle FScrollBars = ssBoth;
    TBorderStyle FBorderStyle = bsSingle;
    Qt::CursorShape FCursorShape = Qt::ArrowCursor;
    TCanvas FCanvas;
    bool FSelectingState = false;
    QBasicTimer FSelectTimer;
    QImage FCaretMask;  // as given: white pixels invert
    QImage FCaretImage; // white where the mask is white, transparent elsewhere
    QPoint FCaretPos;
    int FCaretHideCount = 1;
    bool FCaretBlinkOn = true;
    QBasicTimer FCaretTimer;
};
