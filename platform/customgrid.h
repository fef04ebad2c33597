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
#include "types.h"

#include <QAbstractScrollArea>
#include <QBasicTimer>
#include <QImage>
#include <map>
#include <memory>
#include <vector>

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
    int ColCount() const { return int(FColWidths.size()); }
    void SetColCount(int value);
    int RowCount() const { return FRowCount; }
    void SetRowCount(int value);
    int FixedCols() const { return FFixedCols; }
    void SetFixedCols(int value);
    int FixedRows() const { return FFixedRows; }
    void SetFixedRows(int value);
    int ColWidths(int index) const;
    void SetColWidths(int index, int value);
    int RowHeights(int index) const;
    void SetRowHeights(int index, int value);
    int DefaultColWidth() const { return FDefaultColWidth; }
    // Every column takes the new width.
    void SetDefaultColWidth(int value);
    int DefaultRowHeight() const { return FDefaultRowHeight; }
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
    int TopRow() const { return FTopRow; }
    void SetTopRow(int value);
    int LeftCol() const { return FLeftCol; }
    void SetLeftCol(int value);
    // Scrolling rows wholly visible below the fixed rows (at least 1 when
    // any scrolling row exists).
    int VisibleRowCount() const;
    int VisibleColCount() const;
    // The cell's rectangle in client coordinates, all zero when not visible.
    TRect CellRect(int ACol, int ARow) const;
    // The cell under a client point; -1 in an axis beyond the last cell.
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

    // --- Caret: an inverting rectangle drawn over the painted cells --------------------
    // Creates the caret with its shape: the white pixels of the mask invert.
    void CreateCaret(const QImage &mask);
    void SetCaretPos(int x, int y);
    QPoint CaretPos() const { return FCaretPos; }
    void ShowCaret();
    void HideCaret();
    void DestroyCaret();
    bool CaretExists() const { return !FCaretMask.isNull(); }
    bool CaretVisible() const { return CaretExists() && FCaretShowCount > 0; }
    const QImage &CaretMask() const { return FCaretMask; }

protected:
    // --- Hooks of the derived control ------------------------------------------------
    virtual bool SelectCell(int ACol, int ARow);
    virtual void Paint();
    virtual void TopLeftChanged();
    virtual void Resize();
    virtual void KeyDown(Word &Key, TShiftState Shift);
    // A typed character (UTF-16 unit).
    virtual void WMChar(char16_t ch);
    virtual void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y);
    virtual void MouseMove(TShiftState Shift, int X, int Y);
    virtual void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y);
    virtual void DblClick();
    // Return true when the wheel step was handled.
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
    void UpdateScrollBars();
    int MaxTopRow() const;
    int MaxLeftCol() const;
    void ScrollIntoView(int ACol, int ARow);
    void SetTopLeft(int leftCol, int topRow);
    int RowTop(int row) const;   // client y of a row's top, for visible rows
    int ColLeft(int col) const;  // client x of a column's left, for visible columns

    std::vector<int> FColWidths;
    std::map<int, int> FRowHeights; // explicit heights only
    int FRowCount = 0;
    int FFixedCols = 0;
    int FFixedRows = 0;
    int FDefaultColWidth = 64;
    int FDefaultRowHeight = 24;
    int FCol = 0;
    int FRow = 0;
    int FTopRow = 0;
    int FLeftCol = 0;
    bool FUpdatingScrollBars = false;
    TColor FColor = clWindow;
    TColor FFontColor = clWindowText;
    TScrollStyle FScrollBars = ssBoth;
    TBorderStyle FBorderStyle = bsSingle;
    Qt::CursorShape FCursorShape = Qt::ArrowCursor;
    TCanvas FCanvas;
    bool FSelectingState = false;
    QBasicTimer FSelectTimer;
    QImage FCaretMask;
    QPoint FCaretPos;
    int FCaretShowCount = 0;
    bool FCaretBlinkOn = true;
    QBasicTimer FCaretTimer;
};
