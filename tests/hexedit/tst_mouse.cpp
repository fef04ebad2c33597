// The caret, focus, mouse and wheel of the hex editor control: clicks and
// their redirects, drag selection with auto-scroll, clicks on the selection,
// pointer shapes, caret shapes, Tab, the wheel and touchpad scrolling and reactions to scrolling.
// Mouse events go to the viewport, at points taken from CellRect; the system
// mouse position follows them, since the control reads it.
#include "hexeditor.h"
#include "testsupport.h"
#include "hexmemorystream.h"

#include <QApplication>
#include <QCursor>
#include <QLineEdit>
#include <QScrollBar>
#include <QWheelEvent>
#include <QtTest>
#include <memory>
#include <vector>

namespace {

// The default layout of 16 bytes per row: columns 2..33 hex digits, 34 the
// field separator, 35..50 characters; data rows from row 2.
constexpr int BytesPerRow = 16;
// Two hex columns per byte, starting at column 2, end at column 33, so the separator is 2*16 + 2 =
// 34.
constexpr int SeparatorCol = 2 * BytesPerRow + 2;

// Byte 17 maps to X = 2*(17 % 16) + 2 = 4 and Y = 17 / 16 + 2 = 3.
TGridCoord HexCell(int pos) { return {2 * (pos % BytesPerRow) + 2, pos / BytesPerRow + 2}; }
// The second digit of a byte is the column just right of its first digit. For byte 31 that is 2*15
// + 2 + 1 = 33, the last hex column of the row.
TGridCoord SecondDigitCell(int pos) { return {HexCell(pos).X + 1, HexCell(pos).Y}; }
// The character field starts one column past the separator. Byte 17 maps to X = 1 + 34 + 1 = 36 on
// row 3.
TGridCoord CharCell(int pos) { return {pos % BytesPerRow + SeparatorCol + 1, pos / BytesPerRow + 2}; }
TGridCoord Cell(int pos, bool inCharField) { return inCharField ? CharCell(pos) : HexCell(pos); }

// cpLeft aims one pixel inside a cell's left edge. cpRightHalf aims one pixel short of a character
// width, so insert-mode rows can check where a click in the right half rounds to.
enum TCellPart { cpLeft, cpRightHalf };

// A window holding the control above a line edit, shown and active.
struct TFixture {
    // Owns the editor and the line edit through Qt parenting, so both die with the fixture.
    QWidget Window;
    // Points to the control under test, a child of Window.
    THexEditor *Editor;
    // A second focusable widget below the editor, used as the place focus leaves to and comes back
    // from.
    QLineEdit *Other;

    // Loads size bytes, then shows and activates the window before giving the editor focus.
    // Callers still have to wait on Ready before relying on focus.
    explicit TFixture(int size)
    {
        Editor = new THexEditor(&Window);
        // A pixel-sized fixed font keeps character cells the same size whatever the screen's DPI,
        // so cell geometry is repeatable.
        QFont font(QStringLiteral("Courier New"));
        font.setPixelSize(15);
        Editor->setFont(font);
        Other = new QLineEdit(&Window);
        // The editor fills the top 360 pixels and the line edit sits at 365..395. The two never
        // overlap, so viewport points reach only the editor.
        Window.resize(800, 400);
        Editor->setGeometry(0, 0, 800, 360);
        Other->setGeometry(0, 365, 800, 30);
        Editor->Loaded();
        LoadBytes(*Editor, size);
        Window.show();
        Window.activateWindow();
        Editor->setFocus();
    }

    // Fails if the window does not become active within QTest's timeout, or if the editor lost
    // focus on the way.
    bool Ready() { return QTest::qWaitForWindowActive(&Window) && Editor->hasFocus(); }

    QWidget *Viewport() const { return Editor->viewport(); }
    TGridCoord Current() const { return {Editor->Col(), Editor->Row()}; }

    // Converts a grid cell to a viewport point at half the cell's height. For cpRightHalf, x is
    // r.Left + CharWidth - 1, the last pixel of one character width.
    QPoint PointIn(TGridCoord cell, TCellPart part = cpLeft) const
    {
        const TRect r = Editor->CellRect(cell.X, cell.Y);
        const int x = part == cpLeft ? r.Left + 1 : r.Left + Editor->CharWidth() - 1;
        return {x, r.Top + r.Height() / 2};
    }

    // Moves the system pointer to the viewport point in global coordinates before each synthetic
    // event.
    void PlaceMouse(QPoint p) { QCursor::setPos(Viewport()->mapToGlobal(p)); }
    void Press(QPoint p)
    {
        PlaceMouse(p);
        QTest::mousePress(Viewport(), Qt::LeftButton, {}, p);
    }
    void Move(QPoint p)
    {
        PlaceMouse(p);
        QTest::mouseMove(Viewport(), p);
    }
    void Release(QPoint p)
    {
        PlaceMouse(p);
        QTest::mouseRelease(Viewport(), Qt::LeftButton, {}, p);
    }
    // Sends one wheel event over byte 0 with no pixel delta and no scroll phase, as a plain mouse
    // wheel would. An angle delta of 120 is one notch, and the sign is flipped so that positive
    // notches scroll down.
    void Wheel(int notches, Qt::KeyboardModifiers modifiers)
    {
        const QPoint p = PointIn(HexCell(0));
        QWheelEvent event(p, Viewport()->mapToGlobal(p), QPoint(), QPoint(0, -120 * notches), Qt::NoButton, modifiers,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(Viewport(), &event);
    }
    // Where the caret should be for the current cell.
    QPoint ExpectedCaretPos() const
    {
        // Goes through CellRect again, so it reflects the current top row.
        const TRect r = Editor->CellRect(Editor->Col(), Editor->Row());
        // A rect with Left + Bottom equal to zero, as the scroll tests produce for a cursor
        // scrolled out of view, means the caret is expected parked at (-50,-50).
        return r.Left + r.Bottom == 0 ? QPoint(-50, -50) : QPoint(r.Left, r.Top);
    }
};

// The white part of a caret mask, when it is one solid rectangle.
QRect WhiteRect(const QImage &mask)
{
    // Grows as the bounding box of every white pixel.
    QRect box;
    int white = 0;
    // Scans every pixel. Any colour other than pure white or black ends the scan with the
    // (-1,-1,0,0) marker.
    for (int y = 0; y < mask.height(); ++y)
        for (int x = 0; x < mask.width(); ++x)
            if (mask.pixelColor(x, y) == Qt::white) {
                box |= QRect(x, y, 1, 1);
                ++white;
            } else if (mask.pixelColor(x, y) != Qt::black) {
                return QRect(-1, -1, 0, 0);
            }
    // The white count equals the box area only when the white pixels fill the box. An L of 3
    // pixels in a 2x2 box gives 3 != 4 and so the marker. With no white pixel, the empty box comes
    // back.
    return white == box.width() * box.height() ? box : QRect(-1, -1, 0, 0);
}

} // namespace

// Registers TCellPart so QTest data columns and QFETCH can carry it.
Q_DECLARE_METATYPE(TCellPart)


class TestMouse : public QObject {
    Q_OBJECT

private slots:
    // Runs once before any test function.
    void initTestCase()
    {
        // The caret never blinks, so its state does not depend on time.
        QApplication::setCursorFlashTime(0);
    }

    // With 40 bytes, each row expects the click's target or its redirect. Without insert mode, a
    // click past byte 39 goes to byte 39 in the field the cursor started in. In insert mode, byte
    // 40 (the append position) is reachable, and a click further on goes to HexCell(40) because
    // the start was hex. A right-half click moves on one step: character 20 to 21, the last
    // character 15 to 16 on the next row, a first digit to its second digit, and the last digit of
    // byte 15 to byte 16's first digit.
    void clickPutsTheCursorOnTheCellOrItsRedirect_data()
    {
        QTest::addColumn<bool>("insertMode");
        QTest::addColumn<TGridCoord>("start");
        QTest::addColumn<TGridCoord>("clicked");
        QTest::addColumn<TCellPart>("part");
        QTest::addColumn<TGridCoord>("expected");
        // 40 bytes: rows 2 and 3 are full, row 4 holds bytes 32..39.
        QTest::newRow("a first digit") << false << CharCell(0) << HexCell(5) << cpLeft << HexCell(5);
        QTest::newRow("a character") << false << HexCell(0) << CharCell(20) << cpRightHalf << CharCell(20);
        QTest::newRow("the separator goes to the row's last digit")
            << false << HexCell(0) << TGridCoord{SeparatorCol, 3} << cpLeft << SecondDigitCell(31);
        QTest::newRow("past the end, from the hex field") << false << HexCell(3) << CharCell(45) << cpLeft << HexCell(39);
        QTest::newRow("past the end, from the character field")
            << false << CharCell(3) << HexCell(44) << cpLeft << CharCell(39);
        QTest::newRow("insert mode: the append position's character")
            << true << HexCell(3) << CharCell(40) << cpLeft << CharCell(40);
        QTest::newRow("insert mode: the append position's first digit")
            << true << CharCell(3) << HexCell(40) << cpLeft << HexCell(40);
        QTest::newRow("insert mode: beyond the append position")
            << true << HexCell(3) << CharCell(46) << cpLeft << HexCell(40);
        QTest::newRow("insert mode: right half of a character") << true << HexCell(0) << CharCell(20) << cpRightHalf << CharCell(21);
        QTest::newRow("insert mode: right half of a first digit")
            << true << CharCell(0) << HexCell(20) << cpRightHalf << SecondDigitCell(20);
        QTest::newRow("insert mode: right half of a row's last character")
            << true << HexCell(0) << CharCell(15) << cpRightHalf << CharCell(16);
        QTest::newRow("insert mode: right half of a row's last digit")
            << true << CharCell(0) << SecondDigitCell(15) << cpRightHalf << HexCell(16);
    }

    // Presses and releases at one point to make a click. Each row's start is placed first, so
    // redirects that depend on the starting field can be seen.
    void clickPutsTheCursorOnTheCellOrItsRedirect()
    {
        QFETCH(bool, insertMode);
        QFETCH(TGridCoord, start);
        QFETCH(TGridCoord, clicked);
        QFETCH(TCellPart, part);
        QFETCH(TGridCoord, expected);
        TFixture f(40);
        QVERIFY(f.Ready());
        f.Editor->SetInsertMode(insertMode);
        f.Editor->MoveColRow(start.X, start.Y, true, true);
        QCOMPARE(f.Current(), start);
        const QPoint p = f.PointIn(clicked, part);
        f.Press(p);
        f.Release(p);
        QCOMPARE(f.Current(), expected);
        QCOMPARE(f.Editor->SelCount(), 0);
        QCOMPARE(f.Editor->CaretPos(), f.ExpectedCaretPos());
        // The field is read off the expected column: anything right of the separator is the
        // character field.
        QCOMPARE(f.Editor->CaretInCharField(), expected.X > SeparatorCol);
    }

    // Without insert mode the pressed and released bytes are both included, so dragging back onto
    // 10 still selects byte 10. With a unit of 4, byte 10 widens to 8..11 and byte 5 to 4..7,
    // giving 4..11. In insert mode positions fall before bytes: before 10 to before 5 covers bytes
    // 5..9, and returning to 10 leaves nothing, shown as -1,-1.
    void dragSelects_data()
    {
        QTest::addColumn<bool>("insertMode");
        QTest::addColumn<int>("bytesPerUnit");
        QTest::addColumn<bool>("inCharField");
        QTest::addColumn<QList<int>>("path"); // pressed, moved over, released
        QTest::addColumn<TSelection>("expected");
        QTest::newRow("10 to 5") << false << 1 << false << QList<int>{10, 5} << TSelection{5, 10, 10, 5};
        QTest::newRow("10 to 5, characters") << false << 1 << true << QList<int>{10, 5} << TSelection{5, 10, 10, 5};
        QTest::newRow("5 to 10") << false << 1 << false << QList<int>{5, 10} << TSelection{5, 10, 5, 10};
        QTest::newRow("10 to 5 in units of 4") << false << 4 << false << QList<int>{10, 5} << TSelection{4, 11, 11, 4};
        QTest::newRow("back onto the pressed byte") << false << 1 << false << QList<int>{10, 5, 10} << TSelection{10, 10, 10, 10};
        QTest::newRow("insert mode: before 10 to before 5")
            << true << 1 << false << QList<int>{10, 5} << TSelection{5, 9, 9, 5};
        QTest::newRow("insert mode: before 5 to before 10")
            << true << 1 << true << QList<int>{5, 10} << TSelection{5, 9, 5, 9};
        QTest::newRow("insert mode: back to 10 drops it")
            << true << 1 << false << QList<int>{10, 5, 10} << TSelection{-1, -1, 10, 10};
        QTest::newRow("insert mode: before 10 to before 5 in units of 4")
            << true << 4 << false << QList<int>{10, 5} << TSelection{4, 7, 4, 7};
    }

    // Presses on the first byte of path, moves over every later byte including the last, then
    // releases on the last.
    void dragSelects()
    {
        QFETCH(bool, insertMode);
        QFETCH(int, bytesPerUnit);
        QFETCH(bool, inCharField);
        QFETCH(QList<int>, path);
        QFETCH(TSelection, expected);
        TFixture f(40);
        QVERIFY(f.Ready());
        f.Editor->SetInsertMode(insertMode);
        f.Editor->SetBytesPerUnit(bytesPerUnit);
        f.Press(f.PointIn(Cell(path.first(), inCharField)));
        for (int pos : path.mid(1))
            f.Move(f.PointIn(Cell(pos, inCharField)));
        f.Release(f.PointIn(Cell(path.last(), inCharField)));
        QCOMPARE(SelectionOf(*f.Editor), expected);
        // Whatever the mode, the cursor ends on the cell where the button was released.
        QCOMPARE(f.Current(), Cell(path.last(), inCharField));
    }

    // A click inside the selection clears it and puts the cursor there. A press inside followed by
    // a move keeps the selection and the cursor on byte 8. A click outside acts as an ordinary
    // click.
    void clickOnTheSelection_data()
    {
        QTest::addColumn<int>("pressed");
        QTest::addColumn<int>("released");
        QTest::addColumn<TSelection>("expected");
        QTest::addColumn<int>("cursor");
        // Bytes 8..20 selected from the cursor on byte 8, in the character field.
        QTest::newRow("press and release on it") << 12 << 12 << TSelection{-1, -1, 12, 12} << 12;
        QTest::newRow("press on it, move, release") << 12 << 14 << TSelection{8, 20, 8, 20} << 8;
        QTest::newRow("press beside it") << 30 << 30 << TSelection{-1, -1, 30, 30} << 30;
    }

    void clickOnTheSelection()
    {
        QFETCH(int, pressed);
        QFETCH(int, released);
        QFETCH(TSelection, expected);
        QFETCH(int, cursor);
        TFixture f(40);
        QVERIFY(f.Ready());
        // Puts the cursor on byte 8 in the character field. SetSelEnd then stretches the selection
        // from there to byte 20.
        f.Editor->MoveColRow(CharCell(8).X, CharCell(8).Y, true, true);
        f.Editor->SetSelEnd(20);
        f.Press(f.PointIn(CharCell(pressed)));
        // The click rows send no move event at all, so only a real drag produces one.
        if (released != pressed)
            f.Move(f.PointIn(CharCell(released)));
        f.Release(f.PointIn(CharCell(released)));
        QCOMPARE(SelectionOf(*f.Editor), expected);
        QCOMPARE(f.Current(), CharCell(cursor));
        // Clicking the selection must not move focus away from the editor.
        QVERIFY(f.Editor->hasFocus());
    }

    // The gutter cell at column 0 is fixed and shows an arrow even though it is not selected.
    void pointerShowsArrowOverSelectionAndFixedCells_data()
    {
        QTest::addColumn<TGridCoord>("cell");
        QTest::addColumn<Qt::CursorShape>("shape");
        // Bytes 8..20 selected.
        QTest::newRow("selected digit") << SecondDigitCell(12) << Qt::ArrowCursor;
        QTest::newRow("selected character") << CharCell(20) << Qt::ArrowCursor;
        QTest::newRow("unselected digit") << HexCell(21) << Qt::IBeamCursor;
        QTest::newRow("unselected character") << CharCell(7) << Qt::IBeamCursor;
        QTest::newRow("offset gutter") << TGridCoord{0, 3} << Qt::ArrowCursor;
    }

    void pointerShowsArrowOverSelectionAndFixedCells()
    {
        QFETCH(TGridCoord, cell);
        QFETCH(Qt::CursorShape, shape);
        TFixture f(40);
        QVERIFY(f.Ready());
        f.Editor->Seek(8, 0);
        f.Editor->SetSelEnd(20);
        // The opposite shape is set first, so the check passes only if the mouse move itself
        // changed the shape.
        const Qt::CursorShape other = shape == Qt::ArrowCursor ? Qt::IBeamCursor : Qt::ArrowCursor;
        f.Editor->SetCursorShape(other);
        f.Move(f.PointIn(cell));
        QCOMPARE(f.Editor->CursorShape(), shape);
        // The shape is checked both in the editor's own state and in the cursor actually set on
        // the viewport.
        QCOMPARE(f.Viewport()->cursor().shape(), shape);
    }

    // Uses 1000 full rows so there is room to scroll well past the first page.
    void dragBelowTheViewScrollsTowardsTheMouse()
    {
        TFixture f(16 * 1000);
        QVERIFY(f.Ready());
        const int pressedRow = f.Editor->TopRow() + f.Editor->VisibleRowCount() / 2;
        // Data rows start at grid row 2, so the byte in column 4 of pressedRow is (pressedRow - 2)
        // * 16 + 4.
        const int pressed = (pressedRow - 2) * BytesPerRow + 4;
        f.Press(f.PointIn(HexCell(pressed)));
        // Thirty pixels below the viewport's bottom edge, in the same column as the pressed byte.
        const QPoint below(f.PointIn(HexCell(pressed)).x(), f.Viewport()->height() + 30);
        f.Move(below);
        // Scrolling keeps going while the button is held and the mouse is still, so this polls
        // until the top row has reached 12.
        QTRY_VERIFY(f.Editor->TopRow() >= 12);
        f.Release(below);
        const int top = f.Editor->TopRow();
        // The cursor follows the scroll on the last visible row, and the
        // selection runs from the pressed byte to it.
        QCOMPARE(f.Editor->Row(), top + f.Editor->VisibleRowCount() - 1);
        QCOMPARE(f.Editor->SelFirst(), pressed);
        QCOMPARE(f.Editor->SelLast(), f.Editor->GetCursorPos());
        QCOMPARE(f.Editor->CaretPos(), f.ExpectedCaretPos());
        // Released: no more scrolling.
        QTest::qWait(200);
        QCOMPARE(f.Editor->TopRow(), top);
    }

    // white names the inverting part of the mask. full is the whole cell, left a 2-pixel bar at
    // the left edge, and bottom a 2-pixel bar along the bottom. In the rows, ckAuto picks full for
    // overwrite and left for insert, and a read-only view gives bottom even over insert mode.
    void caretShapeFollowsKindModeAndReadOnlyView_data()
    {
        QTest::addColumn<THexCaretKind>("kind");
        QTest::addColumn<bool>("insertMode");
        QTest::addColumn<bool>("readOnlyView");
        QTest::addColumn<QString>("white"); // the inverting part
        QTest::newRow("full") << ckFull << true << false << "full";
        QTest::newRow("left bar") << ckLeft << false << false << "left";
        QTest::newRow("bottom bar") << ckBottom << false << false << "bottom";
        QTest::newRow("auto, overwrite mode") << ckAuto << false << false << "full";
        QTest::newRow("auto, insert mode") << ckAuto << true << false << "left";
        QTest::newRow("auto, read-only view") << ckAuto << false << true << "bottom";
        QTest::newRow("auto, read-only view over insert mode") << ckAuto << true << true << "bottom";
    }

    void caretShapeFollowsKindModeAndReadOnlyView()
    {
        QFETCH(THexCaretKind, kind);
        QFETCH(bool, insertMode);
        QFETCH(bool, readOnlyView);
        QFETCH(QString, white);
        TFixture f(40);
        QVERIFY(f.Ready());
        // Each setter rebuilds the caret of the focused control; the kind
        // comes last, so an explicit kind is built over the modes.
        f.Editor->SetInsertMode(insertMode);
        f.Editor->SetReadOnlyView(readOnlyView);
        f.Editor->SetCaretKind(kind);
        const int w = f.Editor->CharWidth();
        // The rows expect the mask two pixels shorter than a character and one character wide.
        const int h = f.Editor->CharHeight() - 2;
        const QImage &mask = f.Editor->CaretMask();
        QCOMPARE(mask.size(), QSize(w, h));
        const QRect expected = white == QLatin1String("left") ? QRect(0, 0, 2, h)
            : white == QLatin1String("bottom")                ? QRect(0, h - 2, w, 2)
                                                              : QRect(0, 0, w, h);
        QCOMPARE(WhiteRect(mask), expected);
        // Rebuilding the caret must not leave it hidden while the editor has focus.
        QVERIFY(f.Editor->CaretVisible());
    }

    // The caret exists only while the editor holds focus. Its position and field are checked on
    // each side of a focus change.
    void caretExistsOnlyWhileFocused()
    {
        TFixture f(400);
        QVERIFY(f.Ready());
        QVERIFY(f.Editor->CaretVisible());
        QCOMPARE(f.Editor->CaretPos(), f.ExpectedCaretPos());
        QVERIFY(!f.Editor->CaretInCharField());

        f.Other->setFocus();
        QVERIFY(!f.Editor->CaretExists());
        // Moves without focus leave the caret alone until the focus returns.
        f.Editor->MoveColRow(CharCell(100).X, CharCell(100).Y, true, true);
        QVERIFY(!f.Editor->CaretExists());
        QVERIFY(!f.Editor->CaretInCharField());

        f.Editor->setFocus();
        QVERIFY(f.Editor->CaretVisible());
        QCOMPARE(f.Editor->CaretPos(), f.ExpectedCaretPos());
        // Getting focus back rebuilds the caret at the cell reached while unfocused, now in the
        // character field.
        QVERIFY(f.Editor->CaretInCharField());
    }

    // A new caret kind parks the caret at (-50,-50). Only the next cursor placement, here Seek,
    // puts it back at its cell.
    void caretKindChangeHidesTheCaretUntilItIsPlaced()
    {
        TFixture f(40);
        QVERIFY(f.Ready());
        f.Editor->SetCaretKind(ckLeft);
        QCOMPARE(WhiteRect(f.Editor->CaretMask()), QRect(0, 0, 2, f.Editor->CharHeight() - 2));
        QCOMPARE(f.Editor->CaretPos(), QPoint(-50, -50));
        f.Editor->Seek(3, 0);
        QCOMPARE(f.Editor->CaretPos(), f.ExpectedCaretPos());
    }

    // Backtab with Shift is what Qt reports for Shift+Tab.
    void tabFollowsWantTabs_data()
    {
        QTest::addColumn<bool>("wantTabs");
        QTest::addColumn<Qt::Key>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::newRow("wanted Tab") << true << Qt::Key_Tab << Qt::KeyboardModifiers();
        QTest::newRow("wanted Shift+Tab") << true << Qt::Key_Backtab << Qt::KeyboardModifiers(Qt::ShiftModifier);
        QTest::newRow("unwanted Tab") << false << Qt::Key_Tab << Qt::KeyboardModifiers();
        QTest::newRow("unwanted Shift+Tab") << false << Qt::Key_Backtab << Qt::KeyboardModifiers(Qt::ShiftModifier);
    }

    // The line edit is the only other focusable widget, so without wantTabs both Tab and Shift+Tab
    // must land on it.
    void tabFollowsWantTabs()
    {
        QFETCH(bool, wantTabs);
        QFETCH(Qt::Key, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        TFixture f(40);
        QVERIFY(f.Ready());
        f.Editor->SetWantTabs(wantTabs);
        QTest::keyClick(f.Editor, key, modifiers);
        QCOMPARE(f.Editor->hasFocus(), wantTabs);
        QCOMPARE(f.Other->hasFocus(), !wantTabs);
    }

    // Steps count notch-sized jumps of the top row. From 3 steps (row 11), one notch up lands on
    // row 8. On the last page (MaxTopRow) a notch down stays put. With Ctrl the top row stays and
    // the cursor moves one row.
    void wheelScrollsTheDesktopsRowsPerNotch_data()
    {
        QTest::addColumn<int>("startSteps"); // TopRow = 2 + steps * the rows of a notch; -1 the last page
        QTest::addColumn<int>("notches");    // positive down, negative up
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<int>("expectedSteps");
        QTest::addColumn<int>("rowMoved");
        QTest::newRow("one notch down") << 0 << 1 << Qt::KeyboardModifiers() << 1 << 0;
        QTest::newRow("three notches down") << 0 << 3 << Qt::KeyboardModifiers() << 3 << 0;
        QTest::newRow("one notch up") << 3 << -1 << Qt::KeyboardModifiers() << 2 << 0;
        QTest::newRow("up at the top") << 0 << -1 << Qt::KeyboardModifiers() << 0 << 0;
        QTest::newRow("down on the last page") << -1 << 1 << Qt::KeyboardModifiers() << -1 << 0;
        QTest::newRow("with Ctrl the cursor moves a row") << 0 << 1 << Qt::KeyboardModifiers(Qt::ControlModifier) << 0 << 1;
    }

    void wheelScrollsTheDesktopsRowsPerNotch()
    {
        QFETCH(int, startSteps);
        QFETCH(int, notches);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(int, expectedSteps);
        QFETCH(int, rowMoved);
        TFixture f(16 * 1000);
        QVERIFY(f.Ready());
        const int step = QApplication::wheelScrollLines();
        // The expected rows assume three lines per notch. This fails rather than passing wrongly
        // on a desktop set otherwise.
        QCOMPARE(step, 3); // the platform's default
        const auto topOf = [&](int steps) { return steps < 0 ? f.Editor->MaxTopRow() : 2 + steps * step; };
        f.Editor->SetTopRow(topOf(startSteps));
        QCOMPARE(f.Editor->TopRow(), topOf(startSteps));
        const TGridCoord cursor = f.Current();
        f.Wheel(notches, modifiers);
        QCOMPARE(f.Editor->TopRow(), topOf(expectedSteps));
        // The column never changes, and the row moves only by rowMoved.
        QCOMPARE(f.Current(), (TGridCoord{cursor.X, cursor.Y + rowMoved}));
        QCOMPARE(f.Editor->CaretPos(), f.ExpectedCaretPos());
    }

    // Touchpad events carry pixel deltas inside a scroll phase. Only whole rows are scrolled, and
    // the leftover pixels carry over from one event to the next.
    void touchpadPixelsScrollWholeRowsAsTheyAddUp()
    {
        TFixture f(16 * 1000);
        QVERIFY(f.Ready());
        const int rowHeight = f.Editor->DefaultRowHeight();
        const QPoint p = f.PointIn(HexCell(0));
        // Sends the same value as both the pixel delta and the angle delta, in the ScrollUpdate
        // phase of a gesture.
        const auto swipe = [&](int pixels) {
            QWheelEvent event(p, f.Viewport()->mapToGlobal(p), QPoint(0, pixels), QPoint(0, pixels), Qt::NoButton,
                              Qt::NoModifier, Qt::ScrollUpdate, false);
            QApplication::sendEvent(f.Viewport(), &event);
        };
        // Five swipes of 2/5 of a row down: the whole rows they add up to.
        for (int i = 0; i < 5; ++i)
            swipe(-rowHeight * 2 / 5);
        // With a row height of 17, each swipe is 34 / 5 = 6 pixels. Five make 30, which is one
        // row, so the top becomes row 3.
        QCOMPARE(f.Editor->TopRow(), 2 + 5 * (rowHeight * 2 / 5) / rowHeight);
        const int top = f.Editor->TopRow();
        swipe(rowHeight); // back up: the rest of the other way is dropped
        QCOMPARE(f.Editor->TopRow(), top - 1);
    }

    // Byte 53 is in grid row 5, so scrolling to row 40 takes it out of view.
    void scrollingMovesTheCaretAndNotifies()
    {
        TFixture f(16 * 1000);
        QVERIFY(f.Ready());
        f.Editor->Seek(16 * 3 + 5, 0);
        int notices = 0;
        // Checks the sender and counts the calls. notices outlives the callback because both live
        // until the test ends.
        f.Editor->OnTopLeftChanged = [&](QObject *sender) {
            QCOMPARE(sender, f.Editor);
            ++notices;
        };
        f.Editor->SetTopRow(40);
        QCOMPARE(notices, 1);
        QCOMPARE(f.Editor->CaretPos(), QPoint(-50, -50));
        // Setting the same top row again must not send a notice.
        f.Editor->SetTopRow(40);
        QCOMPARE(notices, 1);
        // Scroll bar value 0 stands for top row 2, the first data row. Changing the scroll bar
        // directly must notify too and put the caret back on the cursor's cell.
        f.Editor->verticalScrollBar()->setValue(0); // TopRow 2
        QCOMPARE(f.Editor->TopRow(), 2);
        QCOMPARE(notices, 2);
        QCOMPARE(f.Editor->CaretPos(), f.ExpectedCaretPos());
        QVERIFY(f.Editor->CaretPos() != QPoint(-50, -50));
    }
};

// Builds a QApplication, which the widgets need, and runs every private slot in turn.
QTEST_MAIN(TestMouse)
#include "tst_mouse.moc"
