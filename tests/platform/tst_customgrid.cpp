// The grid base: geometry, the current cell and its veto, the view and the
// scroll bars, huge row counts, posted messages, keys, Tab, wheel, mouse and
// the caret.
#include "customgrid.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>
#include <functional>
#include <memory>
#include <vector>

namespace {

// A grid whose hooks record what reaches them.
class TProbeGrid : public TCustomGrid {
public:
    using TCustomGrid::ScrollTowards;
    using TCustomGrid::TCustomGrid;

    // Left empty, every cell may be selected.
    std::function<bool(int, int)> Veto; // answers SelectCell when set
    std::vector<QString> Log;
    bool Tabs = true;
    // Sampled through GetKeyState inside KeyDown, to show what the key state reads while that
    // event is handled.
    std::pair<bool, bool> HeldAtKey;  // Shift and Ctrl down during the last KeyDown
    bool HeldAtMouse = false;         // the left button down during the last MouseDown

protected:
    // The grid asks here before it moves the current cell; false keeps the cell where it is.
    bool SelectCell(int ACol, int ARow) override { return Veto ? Veto(ACol, ARow) : true; }
    void TopLeftChanged() override { Log.push_back(QStringLiteral("topleft %1").arg(TopRow())); }
    void WMScroll() override { Log.push_back(QStringLiteral("scroll")); }
    void Resize() override { Log.push_back(QStringLiteral("resize")); }
    void KeyDown(Word &Key, TShiftState Shift) override
    {
        Log.push_back(QStringLiteral("key %1 %2").arg(Key).arg(Shift));
        HeldAtKey = {GetKeyState(VK_SHIFT), GetKeyState(VK_CONTROL)};
    }
    // The button state is read first; the base MouseDown still runs, so clicks select cells and
    // focus the grid.
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override
    {
        HeldAtMouse = GetKeyState(VK_LBUTTON);
        TCustomGrid::MouseDown(Button, Shift, X, Y);
    }
    void WMChar(char16_t ch) override { Log.push_back(QStringLiteral("char %1").arg(int(ch))); }
    void DblClick() override { Log.push_back(QStringLiteral("dblclick")); }
    // Records each posted message with its parameters, in the order it arrives.
    void WndMessage(int msg, int wParam, int lParam) override
    {
        Log.push_back(QStringLiteral("msg %1 %2 %3").arg(msg).arg(wParam).arg(lParam));
    }
    // Read when a Tab arrives; false lets Tab move the focus away from the grid.
    bool WantsTab() const override { return Tabs; }
};

// Column widths and row heights of the standard test grid: two fixed
// columns (the second of width 0) and two fixed rows (the second of height 0).
const std::vector<int> Widths = {30, 0, 40, 50, 60, 70};
constexpr int RowHeight = 20;
constexpr int FirstRowHeight = 25;
// The client area: 9 whole rows below the fixed rows, and half of a tenth.
constexpr int ClientWidth = 200;
// 215 - 25 = 190 pixels below the fixed rows: 9 rows of 20 and 10 pixels of the next.
constexpr int ClientHeight = 215;

// A shown grid with a client area of exactly width x height pixels.
std::unique_ptr<TProbeGrid> MakeGrid(int rows = 100, int width = ClientWidth, int height = ClientHeight)
{
    auto grid = std::make_unique<TProbeGrid>();
    // No border and no scroll bars, so the client area is exactly width by height and the pixel
    // numbers below hold.
    grid->SetBorderStyle(bsNone);
    grid->SetScrollBars(ssNone);
    grid->SetColCount(int(Widths.size()));
    grid->SetRowCount(rows);
    grid->SetFixedCols(2);
    grid->SetFixedRows(2);
    for (int i = 0; i < int(Widths.size()); ++i)
        grid->SetColWidths(i, Widths[i]);
    // Set before the explicit heights, because a new default row height replaces every explicit
    // height.
    grid->SetDefaultRowHeight(RowHeight);
    grid->SetRowHeights(0, FirstRowHeight);
    grid->SetRowHeights(1, 0);
    grid->resize(width, height);
    grid->show();
    if (!QTest::qWaitForWindowExposed(grid.get()))
        qWarning("grid not exposed");
    // Setup produces its own log entries; clearing them leaves only what the test itself causes.
    grid->Log.clear();
    return grid;
}

QPoint Centre(const TRect &r)
{
    // The integer midpoint; for (30, 25, 70, 45) it is (50, 35).
    return QPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
}

void SendWheel(QWidget *target, int delta)
{
    const QPointF pos(10, 10);
    // The vertical angle delta carries the wheel movement: 120 is one notch, and a positive value
    // turns the wheel up.
    QWheelEvent event(pos, target->mapToGlobal(pos), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &event);
}

} // namespace

Q_DECLARE_METATYPE(TRect)
Q_DECLARE_METATYPE(TGridCoord)

char *toString(const TRect &r)
{
    return QTest::toString(QStringLiteral("(%1, %2, %3, %4)").arg(r.Left).arg(r.Top).arg(r.Right).arg(r.Bottom));
}

class TestCustomGrid : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QApplication::setCursorFlashTime(0); }

    void cellRectGivesClientRectanglesAndZeroWhenNotVisible_data()
    {
        QTest::addColumn<int>("topRow");
        QTest::addColumn<int>("col");
        QTest::addColumn<int>("row");
        QTest::addColumn<TRect>("expected");
        // Scrolling columns start at x 30 (30 + 0), and scrolling rows at y 25 (25 + 0).
        QTest::newRow("fixed corner") << 2 << 0 << 0 << TRect{0, 0, 30, 25};
        QTest::newRow("zero-width fixed column") << 2 << 1 << 0 << TRect{30, 0, 30, 25};
        QTest::newRow("zero-height fixed row") << 2 << 0 << 1 << TRect{0, 25, 30, 25};
        QTest::newRow("first scrolling cell") << 2 << 2 << 2 << TRect{30, 25, 70, 45};
        // Column 4 starts at 30 + 40 + 50 = 120 and is 60 wide; row 5 starts at 25 + 3 * 20 = 85.
        QTest::newRow("later cell") << 2 << 4 << 5 << TRect{120, 85, 180, 105};
        // Cells that are only partly visible keep their full rectangle: column 5 runs to 250
        // although the client area ends at 200.
        QTest::newRow("partly visible column") << 2 << 5 << 2 << TRect{180, 25, 250, 45};
        QTest::newRow("partly visible row") << 2 << 2 << 11 << TRect{30, 205, 70, 225};
        // Row 12 would start at 225, below the 215-pixel client area, so it gives the zero
        // rectangle.
        QTest::newRow("row below the view") << 2 << 2 << 12 << TRect{};
        // With row 40 on top, that row's fixed cell sits directly below the fixed rows at y 25.
        QTest::newRow("fixed cell after scrolling") << 40 << 0 << 40 << TRect{0, 25, 30, 45};
        QTest::newRow("scrolled-out row") << 40 << 2 << 39 << TRect{};
        QTest::newRow("top row after scrolling") << 40 << 3 << 40 << TRect{70, 25, 120, 45};
        QTest::newRow("column past the count") << 2 << 6 << 2 << TRect{};
        QTest::newRow("negative row") << 2 << 2 << -1 << TRect{};
    }
    void cellRectGivesClientRectanglesAndZeroWhenNotVisible()
    {
        QFETCH(int, topRow);
        QFETCH(int, col);
        QFETCH(int, row);
        QFETCH(TRect, expected);
        auto grid = MakeGrid();
        grid->SetTopRow(topRow);
        QCOMPARE(grid->TopRow(), topRow);
        QCOMPARE(grid->CellRect(col, row), expected);
    }

    void mouseCoordNamesTheCellUnderAPoint_data()
    {
        QTest::addColumn<QPoint>("point");
        QTest::addColumn<TGridCoord>("expected");
        QTest::newRow("corner") << QPoint(0, 0) << TGridCoord{0, 0};
        QTest::newRow("last pixel of the fixed column") << QPoint(29, 30) << TGridCoord{0, 2};
        // A zero-width column or zero-height row covers no pixel, so the point falls into the next
        // cell.
        QTest::newRow("zero-width column is never hit") << QPoint(30, 30) << TGridCoord{2, 2};
        QTest::newRow("zero-height row is never hit") << QPoint(35, 25) << TGridCoord{2, 2};
        QTest::newRow("inside a scrolling cell") << QPoint(125, 90) << TGridCoord{4, 5};
        // Points beyond the client area still map by row height: y 275 is (275 - 25) / 20 = 12
        // rows past row 2, giving row 14.
        QTest::newRow("below the client area") << QPoint(40, ClientHeight + 3 * RowHeight) << TGridCoord{2, 14};
        QTest::newRow("before the grid") << QPoint(-5, -5) << TGridCoord{0, 0};
        QTest::newRow("beyond the last column") << QPoint(250, 30) << TGridCoord{-1, 2};
        // y 25 + 98 * 20 would be row 100, one past the last row, so the row is reported as -1.
        QTest::newRow("beyond the last row") << QPoint(40, 25 + 98 * RowHeight) << TGridCoord{2, -1};
    }
    void mouseCoordNamesTheCellUnderAPoint()
    {
        QFETCH(QPoint, point);
        QFETCH(TGridCoord, expected);
        auto grid = MakeGrid();
        const TGridCoord coord = grid->MouseCoord(point.x(), point.y());
        QCOMPARE(coord.X, expected.X);
        QCOMPARE(coord.Y, expected.Y);
    }

    void topRowIsClampedAndVisibleRowCountCountsWholeRows()
    {
        auto grid = MakeGrid(100);
        // 190 pixels below the fixed rows hold 9 whole rows of 20.
        QCOMPARE(grid->VisibleRowCount(), 9);
        // 100 rows less 9 visible puts the lowest top row at 91.
        QCOMPARE(grid->MaxTopRow(), 100 - 9);
        grid->SetTopRow(1000);
        QCOMPARE(grid->TopRow(), 91);
        // With row 91 on top, rows 91..99 fill the view and row 99 ends at 25 + 9 * 20 = 205.
        QCOMPARE(grid->CellRect(2, 99).Bottom, 205);
        grid->SetTopRow(0);
        // The top row can't go above the first scrolling row, 2.
        QCOMPARE(grid->TopRow(), 2);
        QCOMPARE(grid->Log, (std::vector<QString>{"topleft 91", "topleft 2"}));
        grid->SetTopRow(2);
        // Setting the row already on top changes nothing and calls TopLeftChanged no more.
        QCOMPARE(grid->Log.size(), size_t(2)); // no move, no report

        TGridDrawInfo info;
        grid->CalcDrawInfo(info);
        QCOMPARE(info.Vert.FixedBoundary, 25);
        QCOMPARE(info.Vert.GridBoundary, ClientHeight);
        QCOMPARE(info.Vert.GridExtent, ClientHeight);
        // Rows 2..10 are the 9 whole rows; row 11 is cut off at 215.
        QCOMPARE(info.Vert.LastFullVisibleCell, 10);
        QCOMPARE(info.Horz.FixedBoundary, 30);
        QCOMPARE(info.Horz.GridBoundary, ClientWidth);

        // A grid shorter than its client area ends at its last row.
        auto shortGrid = MakeGrid(5);
        shortGrid->CalcDrawInfo(info);
        // Five rows leave three scrolling rows, so the grid ends at 25 + 3 * 20 = 85, and they all
        // fit with row 2 on top.
        QCOMPARE(info.Vert.GridBoundary, 25 + 3 * RowHeight);
        QCOMPARE(shortGrid->MaxTopRow(), 2);
    }

    void scrollBarsFollowTheViewAndMoveIt()
    {
        auto grid = MakeGrid(100);
        grid->SetScrollBars(ssBoth);
        QScrollBar *bar = grid->verticalScrollBar();
        // The scroll bar counts scrolling rows from 0, so its value is TopRow - 2 and its maximum
        // is 91 - 2 = 89.
        QCOMPARE(bar->maximum(), grid->MaxTopRow() - 2);
        grid->SetTopRow(30);
        QCOMPARE(bar->value(), 28);
        grid->Log.clear();
        bar->setValue(10); // as a drag of the thumb does
        QCOMPARE(grid->TopRow(), 12);
        // A thumb move sets TopRow 12 first and then calls WMScroll.
        QCOMPARE(grid->Log, (std::vector<QString>{"topleft 12", "scroll"}));

        // Columns scroll by whole columns.
        grid->resize(150, ClientHeight);
        QTRY_VERIFY(grid->horizontalScrollBar()->maximum() > 0);
        grid->horizontalScrollBar()->setValue(1);
        // Scroll bar value 1 puts column 3 first, directly after the fixed column at x 30, and
        // column 2 is out of view.
        QCOMPARE(grid->LeftCol(), 3);
        QCOMPARE(grid->CellRect(3, 12).Left, 30);
        QCOMPARE(grid->CellRect(2, 12), TRect{});
    }

    void aHugeGridStaysExactAtItsEnd()
    {
        // 150,000,002 rows with 2 fixed, and one row in the middle made three rows tall.
        const int rows = 150'000'002;
        auto grid = MakeGrid(rows);
        grid->SetScrollBars(ssVertical);
        grid->SetRowHeights(75'000'000, 3 * RowHeight);
        const int V = grid->VisibleRowCount();
        // V is the count at the top, where all rows are 20 pixels high, and the maximum counts
        // scrolling rows from 0.
        QCOMPARE(grid->verticalScrollBar()->maximum(), rows - V - 2);

        grid->MoveColRow(3, rows - 1, true, true);
        QCOMPARE(grid->Row(), rows - 1);
        // Moving to the last row puts it at the bottom of the view, with rows - V on top.
        QCOMPARE(grid->TopRow(), rows - V);
        const TRect last = grid->CellRect(3, rows - 1);
        // The last row ends at exactly 25 + V * 20 and keeps its 20-pixel height, and a click at
        // its centre maps back to the same row.
        QCOMPARE(last.Bottom, FirstRowHeight + V * RowHeight);
        QCOMPARE(last.Height(), RowHeight);
        const QPoint centre = Centre(last);
        QCOMPARE(grid->MouseCoord(centre.x(), centre.y()).Y, rows - 1);

        // The one tall row in the middle keeps its height.
        grid->MoveColRow(3, 75'000'000, true, true);
        QCOMPARE(grid->TopRow(), 75'000'000);
        QCOMPARE(grid->CellRect(3, 75'000'000).Height(), 3 * RowHeight);
        // With the 60-pixel row on top, the remaining height is counted in 20-pixel rows; for a
        // 215-pixel view that is 1 + (215 - 85) / 20 = 7.
        QCOMPARE(grid->VisibleRowCount(), 1 + (grid->viewport()->height() - 25 - 3 * RowHeight) / RowHeight);
        // The scroll bar value is still TopRow - 2.
        QCOMPARE(grid->verticalScrollBar()->value(), 75'000'000 - 2);
    }

    void defaultRowHeightReplacesExplicitHeights()
    {
        auto grid = MakeGrid(100);
        grid->SetRowHeights(5, 50);
        QCOMPARE(grid->RowHeights(5), 50);
        grid->SetDefaultRowHeight(30);
        // The new default replaces the explicit 50, and also the fixed row 0's 25.
        QCOMPARE(grid->RowHeights(5), 30);
        QCOMPARE(grid->RowHeights(0), 30);
        grid->SetRowCount(200);
        // Rows added later take the current default.
        QCOMPARE(grid->RowHeights(150), 30);
        grid->SetRowHeights(150, -4);
        // A negative height is stored as 0.
        QCOMPARE(grid->RowHeights(150), 0);
    }

    void moveColRowMovesOnlyWhenSelectCellAgrees()
    {
        auto grid = MakeGrid(100);
        std::vector<QPoint> asked;
        grid->Veto = [&](int c, int r) {
            asked.push_back(QPoint(c, r));
            return r != 7;
        };
        grid->MoveColRow(3, 7, true, true);
        // Row 7 is vetoed, so the current cell stays at the first scrolling cell, (2, 2).
        QCOMPARE(QPoint(grid->Col(), grid->Row()), QPoint(2, 2));
        grid->MoveColRow(4, 60, true, true);
        QCOMPARE(QPoint(grid->Col(), grid->Row()), QPoint(4, 60));
        // Row 60 becomes the last of the 9 visible rows, so rows 52..60 are in view.
        QCOMPARE(grid->TopRow(), 60 - 9 + 1);
        grid->SetRow(7);
        // SetRow keeps the column and asks SelectCell about (4, 7), which is vetoed.
        QCOMPARE(grid->Row(), 60);
        grid->SetCol(5);
        QCOMPARE(grid->Col(), 5);
        // Each move asks SelectCell once, with the target cell.
        QCOMPARE(asked, (std::vector<QPoint>{{3, 7}, {4, 60}, {4, 7}, {5, 60}}));

        // A veto that redirects the move elsewhere leaves the cursor there.
        grid->Veto = [&](int c, int r) {
            if (r > 90) {
                // A move started inside the veto runs to its end; the outer move is refused, so
                // the current cell stays where the inner one put it.
                grid->MoveColRow(c, 90, true, true);
                return false;
            }
            return true;
        };
        grid->MoveColRow(2, 99, true, true);
        QCOMPARE(QPoint(grid->Col(), grid->Row()), QPoint(2, 90));

        // Row 100 is past the last row (99), so the current row stays at 90.
        grid->MoveColRow(2, 100, true, true); // no such row: ignored
        QCOMPARE(grid->Row(), 90);
    }

    void shrinkingTheGridKeepsTheCursorAndViewInside()
    {
        auto grid = MakeGrid(100);
        grid->MoveColRow(5, 99, true, true);
        grid->SetRowCount(10);
        grid->SetColCount(4);
        // The current cell (5, 99) is pulled back to the last remaining column and row, (3, 9).
        QCOMPARE(QPoint(grid->Col(), grid->Row()), QPoint(3, 9));
        // The 8 scrolling rows left all fit in the view, so the top goes back to row 2.
        QCOMPARE(grid->TopRow(), 2);
    }

    void postedMessagesArriveAfterTheHandlerInOrder()
    {
        auto grid = MakeGrid();
        PostMessage(grid.get(), 45312, 7, 7);
        PostMessage(grid.get(), 45313, 0, 0);
        PostMessage(grid.get(), 45312, 1, 2);
        // A posted message is only queued, so nothing reaches WndMessage during PostMessage.
        QVERIFY(grid->Log.empty());
        // Delivers this grid's queued events at once; they arrive in posting order with their
        // parameters.
        QCoreApplication::sendPostedEvents(grid.get());
        QCOMPARE(grid->Log, (std::vector<QString>{"msg 45312 7 7", "msg 45313 0 0", "msg 45312 1 2"}));
    }

    void keyPressesReachKeyDownThenWMChar_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<quint32>("scanCode");
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::vector<QString>>("expected");
        QTest::newRow("letter") << int(Qt::Key_A) << int(Qt::NoModifier) << 0u << "a"
                                << std::vector<QString>{"key 65 0", "char 97"};
        // Ctrl+T reaches KeyDown as 84 with ssCtrl and is followed by char 20, which is 84 - 64.
        QTest::newRow("Ctrl+T") << int(Qt::Key_T) << int(Qt::ControlModifier) << 0u << "t"
                                << std::vector<QString>{QStringLiteral("key 84 %1").arg(ssCtrl), "char 20"};
        // Delete gives only KeyDown; its text is not passed on as a character.
        QTest::newRow("Delete types nothing") << int(Qt::Key_Delete) << int(Qt::NoModifier) << 0u << "\x7f"
                                              << std::vector<QString>{"key 46 0"};
        // With scan code 12, Ctrl+Shift gives KeyDown 51 and no character, although the event's
        // text is "#".
        QTest::newRow("real X Ctrl+Shift+3")
            << int(Qt::Key_NumberSign) << int(Qt::ShiftModifier | Qt::ControlModifier) << 12u << "#"
            << std::vector<QString>{QStringLiteral("key 51 %1").arg(ssShift | ssCtrl)};
    }
    void keyPressesReachKeyDownThenWMChar()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(quint32, scanCode);
        QFETCH(QString, text);
        QFETCH(std::vector<QString>, expected);
        auto grid = MakeGrid();
        grid->setFocus();
        // The event is built by hand so that it can carry the row's scan code and text.
        QKeyEvent event(QEvent::KeyPress, key, Qt::KeyboardModifiers(modifiers), scanCode, 0, 0, text);
        QApplication::sendEvent(grid.get(), &event);
        QCOMPARE(grid->Log, expected);
    }

    void inputMethodCommitsArriveAsCharacters()
    {
        auto grid = MakeGrid();
        QInputMethodEvent event;
        event.setCommitString(QString::fromUtf8("\xC3\xA9\xF0\x9F\x98\x80")); // e acute and a surrogate pair
        QApplication::sendEvent(grid.get(), &event);
        // WMChar is called once for each UTF-16 unit of the commit string, so the character
        // outside the BMP arrives as two surrogate calls.
        QCOMPARE(grid->Log, (std::vector<QString>{"char 233", "char 55357", "char 56832"}));
    }

    void tabReachesKeyDownOnlyWhileTheGridWantsIt_data()
    {
        QTest::addColumn<bool>("wantsTab");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<std::vector<QString>>("expected");
        QTest::newRow("Tab wanted") << true << int(Qt::Key_Tab) << int(Qt::NoModifier)
                                    << std::vector<QString>{"key 9 0", "char 9"};
        // The Shift key itself goes down first, as its own key press.
        const QString shiftDown = QStringLiteral("key %1 %2").arg(VK_SHIFT).arg(ssShift);
        QTest::newRow("Shift+Tab wanted")
            << true << int(Qt::Key_Backtab) << int(Qt::ShiftModifier)
            << std::vector<QString>{shiftDown, QStringLiteral("key 9 %1").arg(ssShift), "char 9"};
        QTest::newRow("Tab not wanted") << false << int(Qt::Key_Tab) << int(Qt::NoModifier) << std::vector<QString>{};
        QTest::newRow("Shift+Tab not wanted") << false << int(Qt::Key_Backtab) << int(Qt::ShiftModifier)
                                              << std::vector<QString>{shiftDown};
    }
    void tabReachesKeyDownOnlyWhileTheGridWantsIt()
    {
        QFETCH(bool, wantsTab);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(std::vector<QString>, expected);
        // The line edit gives focus somewhere to go when the grid lets Tab pass.
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *grid = new TProbeGrid;
        auto *edit = new QLineEdit;
        layout->addWidget(grid);
        layout->addWidget(edit);
        grid->Tabs = wantsTab;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.activateWindow();
        grid->setFocus();
        QTRY_VERIFY(grid->hasFocus());
        grid->Log.clear();
        QTest::keyClick(grid, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        // Only key and character entries are compared; focus changes may log other entries.
        std::vector<QString> keys;
        for (const QString &entry : grid->Log)
            if (entry.startsWith("key") || entry.startsWith("char"))
                keys.push_back(entry);
        QCOMPARE(keys, expected);
        // When the grid doesn't take Tab, Qt's focus chain moves the focus to the line edit.
        QCOMPARE(grid->hasFocus(), wantsTab);
    }

    void keyAndButtonStateIsThatOfTheEventBeingHandled()
    {
        auto grid = MakeGrid();
        grid->setFocus();
        QTest::keyPress(grid.get(), Qt::Key_Right, Qt::ShiftModifier);
        // During a Shift+Right press, Shift reads down and Ctrl up; the next press reads the other
        // way round.
        QCOMPARE(grid->HeldAtKey, std::make_pair(true, false));
        QTest::keyRelease(grid.get(), Qt::Key_Right, Qt::ShiftModifier);
        QTest::keyPress(grid.get(), Qt::Key_Right, Qt::ControlModifier);
        QCOMPARE(grid->HeldAtKey, std::make_pair(false, true));
        QTest::keyRelease(grid.get(), Qt::Key_Right, Qt::ControlModifier);
        QTest::mousePress(grid->viewport(), Qt::LeftButton, {}, Centre(grid->CellRect(3, 3)));
        QVERIFY(grid->HeldAtMouse);
        QTest::mouseRelease(grid->viewport(), Qt::LeftButton, {}, Centre(grid->CellRect(3, 3)));
        // After the release, the left button reads as up.
        QVERIFY(!GetKeyState(VK_LBUTTON));
    }

    void wheelNotchesMoveTheRowByOne()
    {
        auto grid = MakeGrid(100);
        grid->MoveColRow(3, 10, true, true);
        // One notch down (-120) moves one row down, and two notches up (+240) move two rows up.
        SendWheel(grid->viewport(), -120);
        QCOMPARE(grid->Row(), 11);
        SendWheel(grid->viewport(), 240);
        QCOMPARE(grid->Row(), 9);
        // Half notches add up: the first -60 moves nothing, and the second completes a notch.
        SendWheel(grid->viewport(), -60); // half a notch: nothing yet
        QCOMPARE(grid->Row(), 9);
        SendWheel(grid->viewport(), -60);
        QCOMPARE(grid->Row(), 10);
        grid->MoveColRow(3, 2, true, true);
        // Row 2 is the first scrolling row, so a notch up leaves it there.
        SendWheel(grid->viewport(), 120); // already on the first scrolling row
        QCOMPARE(grid->Row(), 2);
    }

    void mouseSelectsCellsAndDragsScrollTowardsThePointer()
    {
        auto grid = MakeGrid(100);
        QWidget *view = grid->viewport();
        // Clicking a scrolling cell makes it current and gives the grid focus.
        QTest::mouseClick(view, Qt::LeftButton, {}, Centre(grid->CellRect(4, 5)));
        QCOMPARE(QPoint(grid->Col(), grid->Row()), QPoint(4, 5));
        QVERIFY(grid->hasFocus());

        // A click in the fixed column leaves the current cell alone.
        QTest::mouseClick(view, Qt::LeftButton, {}, Centre(grid->CellRect(0, 7))); // fixed column
        QCOMPARE(QPoint(grid->Col(), grid->Row()), QPoint(4, 5));

        grid->Log.clear();
        QTest::mouseDClick(view, Qt::LeftButton, {}, Centre(grid->CellRect(3, 8)));
        QCOMPARE(grid->Log.back(), QString("dblclick"));

        // A drag follows the pointer over visible cells...
        QTest::mousePress(view, Qt::LeftButton, {}, Centre(grid->CellRect(2, 3)));
        // Sent directly, with the left button set in the button state as during a drag.
        QMouseEvent move(QEvent::MouseMove, QPointF(Centre(grid->CellRect(5, 6))), view->mapToGlobal(QPointF(Centre(grid->CellRect(5, 6)))),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view, &move);
        QCOMPARE(QPoint(grid->Col(), grid->Row()), QPoint(5, 6));
        // ...and each timer step below the view scrolls one row and takes the
        // last whole row in view.
        const QPoint below(40, view->height() + 30);
        // Row 3 comes to the top, and the current cell becomes the last whole row in view, 3 + 9 -
        // 1 = 11, in column 2, under x 40.
        grid->ScrollTowards(below);
        QCOMPARE(grid->TopRow(), 3);
        QCOMPARE(QPoint(grid->Col(), grid->Row()), QPoint(2, 11));
        // Above the view, row 2 comes back to the top and becomes the current row.
        grid->ScrollTowards(QPoint(40, -10));
        QCOMPARE(grid->TopRow(), 2);
        QCOMPARE(grid->Row(), 2);
        QTest::mouseRelease(view, Qt::LeftButton, {}, Centre(grid->CellRect(2, 3)));
        // The same move after the release no longer selects, so the current cell stays at (2, 2).
        QApplication::sendEvent(view, &move); // no longer selecting
        QCOMPARE(QPoint(grid->Col(), grid->Row()), QPoint(2, 2));
    }

    void resizingReportsAndKeepsTheViewInRange()
    {
        auto grid = MakeGrid(30);
        grid->SetTopRow(100);
        // With 30 rows, the lowest top row is 30 - 9 = 21.
        QCOMPARE(grid->TopRow(), 30 - 9);
        grid->Log.clear();
        grid->resize(ClientWidth, ClientHeight + 4 * RowHeight);
        // 80 pixels more give (295 - 25) / 20 = 13 whole rows, so the top row moves back to 30 -
        // 13 = 17, which is reported before Resize.
        QCOMPARE(grid->TopRow(), 30 - 13);
        QCOMPARE(grid->Log, (std::vector<QString>{"topleft 17", "resize"}));
    }

    void paintFillsWithTheColourAndInvertsTheCaret()
    {
        auto grid = MakeGrid();
        grid->SetColor(clWhite);
        // A 6 by 8 caret mask whose left two columns are white: over the white grid, these invert
        // to black and the rest leaves the grid as it is.
        QImage mask(6, 8, QImage::Format_RGB32);
        mask.fill(Qt::black);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 2; ++x)
                mask.setPixel(x, y, qRgb(255, 255, 255));
        grid->setFocus();
        grid->CreateCaret(mask);
        grid->SetCaretPos(40, 30);
        // A newly created caret stays hidden until ShowCaret.
        QVERIFY(!grid->CaretVisible());
        grid->ShowCaret();
        // Shows are not counted beyond visible, so a single HideCaret will be enough to hide the
        // caret again.
        grid->ShowCaret(); // no deeper than shown
        QVERIFY(grid->CaretVisible());

        QImage shot = grid->viewport()->grab().toImage();
        // (41, 37) is mask pixel (1, 7), which is white, so the grid's white turns black.
        QCOMPARE(QColor(shot.pixel(41, 37)), QColor(Qt::black)); // inverted white
        QCOMPARE(QColor(shot.pixel(42, 30)), QColor(Qt::white)); // black in the mask
        QCOMPARE(QColor(shot.pixel(150, 150)), QColor(Qt::white));

        grid->HideCaret();
        grid->HideCaret();
        grid->ShowCaret();
        // Two hides need two shows: after one ShowCaret the caret is still hidden.
        QVERIFY(!grid->CaretVisible()); // still hidden once
        shot = grid->viewport()->grab().toImage();
        QCOMPARE(QColor(shot.pixel(41, 37)), QColor(Qt::white));
        grid->ShowCaret();
        // DestroyCaret removes the caret even while it is shown, and nothing of it is painted
        // afterwards.
        grid->DestroyCaret();
        QVERIFY(!grid->CaretExists());
        shot = grid->viewport()->grab().toImage();
        QCOMPARE(QColor(shot.pixel(41, 37)), QColor(Qt::white));
    }
};

// QTEST_MAIN creates the QApplication these widget tests need.
QTEST_MAIN(TestCustomGrid)
#include "tst_customgrid.moc"
