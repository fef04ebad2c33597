// Keyboard commands of the hex editor control: every key with its modifiers
// in both fields and both editing modes, paging, the key hook, and Tab when
// the control does not want it. Keys are sent as key events to the control.
//
// Cells are named by byte and place: "5h1" is byte 5's first hex digit,
// "5h2" its second, "5c" its character cell.
#include "hexeditor.h"
#include "testsupport.h"
#include "hexmemorystream.h"

#include <QKeySequence>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QtTest>
#include <memory>
#include <vector>

namespace {

// Names the cursor's cell in the form the key table uses. With n bytes per row, columns 2..2n+1
// hold hex digits, column 2n+2 separates the fields, and later columns hold characters. For n=16,
// column 11 gives (11-2)%2 = 1, so h2, while column 36 lies past 34 and gives c.
QString CellName(const THexEditor &editor)
{
    const int n = editor.BytesPerRow();
    // The byte number comes from the control's own mapping, so the name reflects the row as well
    // as the column.
    const QString pos = QString::number(editor.GetPosAtCursor(editor.Col(), editor.Row()));
    if (editor.Col() > 2 * n + 2)
        return pos + QLatin1Char('c');
    return pos + ((editor.Col() - 2) % 2 == 0 ? QLatin1String("h1") : QLatin1String("h2"));
}

// Inverse of CellName. It strips the one-letter c or two-letter h1/h2 suffix to get the byte, asks
// the control for that byte's cell in the chosen field, and moves one column right for a second
// digit. For example, "5h2" becomes the cell of byte 5's first digit plus one column.
TGridCoord CellOf(const THexEditor &editor, const QString &name)
{
    const bool inChar = name.endsWith(QLatin1Char('c'));
    const int digits = inChar ? 1 : 2;
    const int pos = name.left(name.size() - digits).toInt();
    TGridCoord cell = editor.GetCursorAtPos(pos, inChar);
    if (name.endsWith(QLatin1String("h2")))
        ++cell.X;
    return cell;
}

// Returns a dash when there is no selection anchor, otherwise first-last as byte positions, for
// example "3-6".
QString SelectionName(const THexEditor &editor)
{
    if (editor.SelAnchor() == -1)
        return QStringLiteral("-");
    return QStringLiteral("%1-%2").arg(editor.SelFirst()).arg(editor.SelLast());
}

// Sends one key combination, such as "Ctrl+Shift+Backspace", as a key click on the control. A
// string that parses to more than one combination fails the test.
void PressKeys(THexEditor &editor, const QString &keys)
{
    const QKeySequence sequence = QKeySequence::fromString(keys, QKeySequence::PortableText);
    QVERIFY2(sequence.count() == 1, qPrintable(keys));
    QTest::keyClick(&editor, sequence[0].key(), sequence[0].keyboardModifiers());
}

// Settings named in a comma list: ins (insert mode), ro (ReadOnlyView),
// uni (UnicodeChars), bpu4 (BytesPerUnit 4), sel=A-B (a selection, made
// after the cursor is placed).
void ApplyMode(THexEditor &editor, const QStringList &mode)
{
    if (mode.contains(QLatin1String("uni")))
        editor.SetUnicodeChars(true);
    if (mode.contains(QLatin1String("bpu4")))
        editor.SetBytesPerUnit(4);
    if (mode.contains(QLatin1String("ins")))
        editor.SetInsertMode(true);
    if (mode.contains(QLatin1String("ro")))
        editor.SetReadOnlyView(true);
}

// Each sel=A-B item selects bytes A through B, so "sel=3-6" becomes SelectRange(3, 6). Items
// without the prefix are skipped.
void ApplySelection(THexEditor &editor, const QStringList &mode)
{
    for (const QString &item : mode) {
        if (!item.startsWith(QLatin1String("sel=")))
            continue;
        const QStringList bounds = item.mid(4).split(QLatin1Char('-'));
        editor.SelectRange(bounds[0].toInt(), bounds[1].toInt());
    }
}

} // namespace

// Each private slot is one test, and every _data slot feeds the slot of the same name with table
// rows.
class TestKeys : public QObject {
    Q_OBJECT

private slots:
    void keyTable_data();
    void keyTable();
    void pagingMovesByOneRowLessThanTheVisibleRows_data();
    void pagingMovesByOneRowLessThanTheVisibleRows();
    void keyHookSeesTheKeyAndCanReplaceOrSwallowIt_data();
    void keyHookSeesTheKeyAndCanReplaceOrSwallowIt();
    void tabLeavesTheControlWhenItDoesNotWantTabsButCtrlTStillSwitches();
    void ctrlDeleteWithFixedSizeRaisesAndRemovesNothing();
};

// Each row gives the data size, the settings, the start cell and the key, then the expected cell,
// data size, selection and insert mode after the key. The rows assume 16 bytes per row, so 40
// bytes fill rows 0-15 and 16-31 plus a short last row 32-39.
void TestKeys::keyTable_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("cell");
    QTest::addColumn<int>("sizeAfter");
    QTest::addColumn<QString>("selection");
    QTest::addColumn<bool>("insertMode");

    // Nibble and character steps.
    QTest::newRow("left from a first digit to the second digit before") << 40 << "" << "5h1" << "Left" << "4h2" << 40 << "-" << false;
    QTest::newRow("right from a first digit to the second digit") << 40 << "" << "5h1" << "Right" << "5h2" << 40 << "-" << false;
    QTest::newRow("right from a second digit to the next byte") << 40 << "" << "5h2" << "Right" << "6h1" << 40 << "-" << false;
    QTest::newRow("left from a second digit to the first") << 40 << "" << "5h2" << "Left" << "5h1" << 40 << "-" << false;
    QTest::newRow("left at the first digit of byte 0 stays") << 40 << "" << "0h1" << "Left" << "0h1" << 40 << "-" << false;
    // Byte 16 begins the second row, so Left wraps to the second digit of byte 15.
    QTest::newRow("left crosses to the row before") << 40 << "" << "16h1" << "Left" << "15h2" << 40 << "-" << false;
    QTest::newRow("character field left") << 40 << "" << "5c" << "Left" << "4c" << 40 << "-" << false;
    QTest::newRow("character field right") << 40 << "" << "5c" << "Right" << "6c" << 40 << "-" << false;
    QTest::newRow("character field left at byte 0 stays") << 40 << "" << "0c" << "Left" << "0c" << 40 << "-" << false;
    // In overwrite mode the cursor cannot pass the last byte. Insert mode allows position 40, one
    // past the data, where a new byte would be appended.
    QTest::newRow("right on the last byte in overwrite mode stays") << 40 << "" << "39h2" << "Right" << "39h2" << 40 << "-" << false;
    QTest::newRow("right on the last byte in insert mode to the append position") << 40 << "ins" << "39h2" << "Right" << "40h1" << 40 << "-" << true;
    QTest::newRow("right at the append position stays") << 40 << "ins" << "40h1" << "Right" << "40h1" << 40 << "-" << true;
    QTest::newRow("character right on the last byte in overwrite mode stays") << 40 << "" << "39c" << "Right" << "39c" << 40 << "-" << false;
    QTest::newRow("character right on the last byte in insert mode") << 40 << "ins" << "39c" << "Right" << "40c" << 40 << "-" << true;
    // In unicode mode one character cell covers two bytes, so Right from byte 4 lands on byte 6.
    QTest::newRow("unicode characters step by two bytes") << 40 << "uni" << "4c" << "Right" << "6c" << 40 << "-" << false;
    QTest::newRow("unicode characters step back by two bytes") << 40 << "uni" << "6c" << "Left" << "4c" << 40 << "-" << false;
    QTest::newRow("unicode hex field still steps by nibbles") << 40 << "uni" << "5h1" << "Right" << "5h2" << 40 << "-" << false;

    // Selecting moves by units.
    QTest::newRow("shift right selects") << 40 << "" << "5h1" << "Shift+Right" << "6h1" << 40 << "5-6" << false;
    // With 4 bytes per unit, Shift+Right moves a whole unit and selects both the unit it leaves
    // and the unit it reaches: from byte 4 to byte 8, selecting 4-11.
    QTest::newRow("shift right selects a whole unit") << 40 << "bpu4" << "4h1" << "Shift+Right" << "8h1" << 40 << "4-11" << false;
    QTest::newRow("shift left selects a whole unit") << 40 << "bpu4" << "8h1" << "Shift+Left" << "4h1" << 40 << "4-11" << false;
    QTest::newRow("shift right in the character field") << 40 << "bpu4" << "4c" << "Shift+Right" << "8c" << 40 << "4-11" << false;

    // Rows and row ends.
    QTest::newRow("up") << 40 << "" << "20h2" << "Up" << "4h2" << 40 << "-" << false;
    QTest::newRow("up in the first row stays") << 40 << "" << "4h1" << "Up" << "4h1" << 40 << "-" << false;
    QTest::newRow("down") << 40 << "" << "20c" << "Down" << "36c" << 40 << "-" << false;
    QTest::newRow("down in the last row stays") << 40 << "" << "36h1" << "Down" << "36h1" << 40 << "-" << false;
    QTest::newRow("ctrl up does nothing") << 40 << "" << "20h1" << "Ctrl+Up" << "20h1" << 40 << "-" << false;
    QTest::newRow("ctrl down does nothing") << 40 << "" << "20h1" << "Ctrl+Down" << "20h1" << 40 << "-" << false;
    // Ctrl+Left goes to the first digit of the row's first byte from either field. Ctrl+Right goes
    // to the character of the row's last byte, 31c for the row 16-31, or to byte 39's first digit
    // in the short last row.
    QTest::newRow("ctrl left from the character field") << 40 << "" << "20c" << "Ctrl+Left" << "16h1" << 40 << "-" << false;
    QTest::newRow("ctrl left from the hex field") << 40 << "" << "20h2" << "Ctrl+Left" << "16h1" << 40 << "-" << false;
    QTest::newRow("ctrl right from the hex field") << 40 << "" << "20h1" << "Ctrl+Right" << "31c" << 40 << "-" << false;
    QTest::newRow("ctrl right on a short last row") << 40 << "" << "33h1" << "Ctrl+Right" << "39h1" << 40 << "-" << false;
    QTest::newRow("home in the hex field") << 40 << "" << "20h2" << "Home" << "16h1" << 40 << "-" << false;
    QTest::newRow("home in the character field") << 40 << "" << "20c" << "Home" << "16c" << 40 << "-" << false;
    QTest::newRow("ctrl home in the hex field") << 40 << "" << "20h2" << "Ctrl+Home" << "0h1" << 40 << "-" << false;
    QTest::newRow("ctrl home in the character field") << 40 << "" << "20c" << "Ctrl+Home" << "0c" << 40 << "-" << false;
    // End keeps the field: it goes to the second digit of the row's last byte in the hex field,
    // and to that byte's character in the character field.
    QTest::newRow("end in the hex field") << 40 << "" << "20h1" << "End" << "31h2" << 40 << "-" << false;
    QTest::newRow("end in the character field") << 40 << "" << "20c" << "End" << "31c" << 40 << "-" << false;
    QTest::newRow("end on a short last row") << 40 << "" << "33h1" << "End" << "39h2" << 40 << "-" << false;
    // In insert mode, End on the short last row reaches the append position 40. On a full row of
    // 48 bytes it stops at byte 47, because there the append position lies in the next row.
    QTest::newRow("end in insert mode goes to the append position") << 40 << "ins" << "33h1" << "End" << "40h1" << 40 << "-" << true;
    QTest::newRow("end in insert mode in the character field") << 40 << "ins" << "33c" << "End" << "40c" << 40 << "-" << true;
    QTest::newRow("end in insert mode on a full row") << 48 << "ins" << "40h1" << "End" << "47h2" << 48 << "-" << true;
    QTest::newRow("ctrl end in the hex field") << 40 << "" << "20h2" << "Ctrl+End" << "39h1" << 40 << "-" << false;
    QTest::newRow("ctrl end in the character field") << 40 << "" << "20c" << "Ctrl+End" << "39c" << 40 << "-" << false;
    QTest::newRow("ctrl end in insert mode") << 40 << "ins" << "20h2" << "Ctrl+End" << "40h1" << 40 << "-" << true;
    // With 48 bytes the append position 48 begins a new row, and Ctrl+End in insert mode goes
    // there.
    QTest::newRow("ctrl end in insert mode behind a full row") << 48 << "ins" << "20c" << "Ctrl+End" << "48c" << 48 << "-" << true;

    // Field switch.
    QTest::newRow("tab from the hex field") << 40 << "" << "20h2" << "Tab" << "20c" << 40 << "-" << false;
    QTest::newRow("tab from the character field") << 40 << "" << "20c" << "Tab" << "20h1" << 40 << "-" << false;
    QTest::newRow("shift tab switches too, selecting the byte") << 40 << "" << "20c" << "Shift+Tab" << "20h1" << 40 << "20-20" << false;
    QTest::newRow("ctrl tab does nothing") << 40 << "" << "20h1" << "Ctrl+Tab" << "20h1" << 40 << "-" << false;
    QTest::newRow("ctrl t from the hex field") << 40 << "" << "20h1" << "Ctrl+T" << "20c" << 40 << "-" << false;
    QTest::newRow("ctrl t from the character field") << 40 << "" << "20c" << "Ctrl+T" << "20h1" << 40 << "-" << false;

    // Insert toggle.
    QTest::newRow("insert switches insert mode on") << 40 << "" << "5h1" << "Ins" << "5h1" << 40 << "-" << true;
    QTest::newRow("insert switches insert mode off") << 40 << "ins" << "5h1" << "Ins" << "5h1" << 40 << "-" << false;
    // Leaving insert mode at the append position pulls the cursor back to the last byte, 39.
    QTest::newRow("insert off at the append position returns to the last byte") << 40 << "ins" << "40h1" << "Ins" << "39h1" << 40 << "-" << false;
    QTest::newRow("shift insert does nothing") << 40 << "" << "5h1" << "Shift+Ins" << "5h1" << 40 << "-" << false;
    // In a read-only view, Ins leaves the mode unchanged.
    QTest::newRow("insert in a read-only view does nothing") << 40 << "ro" << "5h1" << "Ins" << "5h1" << 40 << "-" << false;

    // Backspace and Delete.
    QTest::newRow("backspace in overwrite mode moves left") << 40 << "" << "5h1" << "Backspace" << "4h2" << 40 << "-" << false;
    QTest::newRow("ctrl backspace in overwrite mode does nothing") << 40 << "" << "5h1" << "Ctrl+Backspace" << "5h1" << 40 << "-" << false;
    QTest::newRow("backspace in insert mode removes the byte before") << 40 << "ins" << "5h1" << "Backspace" << "4h1" << 39 << "-" << true;
    QTest::newRow("backspace with modifiers in insert mode removes") << 40 << "ins" << "5h1" << "Ctrl+Shift+Backspace" << "4h1" << 39 << "-" << true;
    // The expected insert mode is false even though ins is applied before ro, and Backspace then
    // only moves left as it does in overwrite mode.
    QTest::newRow("backspace in a read-only view only moves") << 40 << "ins,ro" << "5h1" << "Backspace" << "4h2" << 40 << "-" << false;
    QTest::newRow("delete in overwrite mode does nothing") << 40 << "" << "5h1" << "Del" << "5h1" << 40 << "-" << false;
    // Plain Delete removes nothing in overwrite mode, while Ctrl+Delete removes the byte under the
    // cursor. In insert mode plain Delete is enough.
    QTest::newRow("ctrl delete in overwrite mode removes the byte") << 40 << "" << "5h1" << "Ctrl+Del" << "5h1" << 39 << "-" << false;
    QTest::newRow("delete in insert mode removes the byte") << 40 << "ins" << "5h1" << "Del" << "5h1" << 39 << "-" << true;
    QTest::newRow("ctrl delete in a read-only view does nothing") << 40 << "ro" << "5h1" << "Ctrl+Del" << "5h1" << 40 << "-" << false;
    // With a selection of 3-6, plain Delete in overwrite mode only drops the selection. A removing
    // Delete takes all four bytes, leaving 36, and puts the cursor on byte 3.
    QTest::newRow("delete in overwrite mode drops the selection") << 40 << "sel=3-6" << "5h1" << "Del" << "5h1" << 40 << "-" << false;
    QTest::newRow("ctrl delete removes the selection") << 40 << "sel=3-6" << "5h1" << "Ctrl+Del" << "3h1" << 36 << "-" << false;
    QTest::newRow("delete in insert mode removes the selection") << 40 << "ins,sel=3-6" << "5h1" << "Del" << "3h1" << 36 << "-" << true;
    QTest::newRow("an arrow in overwrite mode drops the selection") << 40 << "sel=3-6" << "5h1" << "Right" << "5h2" << 40 << "-" << false;
    // Shift+Home from byte 5 replaces the earlier 3-6 selection with bytes 0-5.
    QTest::newRow("shift home selects back to the row start") << 40 << "sel=3-6" << "5h1" << "Shift+Home" << "0h1" << 40 << "0-5" << false;
    // With no data the only cell is the append position 0h1, and neither key removes anything.
    QTest::newRow("backspace on empty data removes nothing") << 0 << "ins" << "0h1" << "Backspace" << "0h1" << 0 << "-" << true;
    QTest::newRow("delete on empty data removes nothing") << 0 << "ins" << "0h1" << "Del" << "0h1" << 0 << "-" << true;
}

void TestKeys::keyTable()
{
    QFETCH(int, size);
    QFETCH(QString, mode);
    QFETCH(QString, start);
    QFETCH(QString, keys);
    QFETCH(QString, cell);
    QFETCH(int, sizeAfter);
    QFETCH(QString, selection);
    QFETCH(bool, insertMode);

    // The settings are applied before the start cell is computed. This lets cells such as the
    // append position 40h1, reachable only in insert mode, be placed, and lets unicode cells
    // follow the unicode layout.
    auto editor = NewLoadedEditor(size);
    const QStringList modes = mode.split(QLatin1Char(','), Qt::SkipEmptyParts);
    ApplyMode(*editor, modes);
    const TGridCoord startCell = CellOf(*editor, start);
    editor->MoveColRow(startCell.X, startCell.Y, true, true);
    // Checks the row's premise: the cursor must sit on the named start cell before the key is
    // sent.
    QCOMPARE(CellName(*editor), start);
    ApplySelection(*editor, modes);

    PressKeys(*editor, keys);

    QCOMPARE(CellName(*editor), cell);
    QCOMPARE(editor->DataSize(), sizeAfter);
    QCOMPARE(SelectionName(*editor), selection);
    QCOMPARE(editor->InsertMode(), insertMode);
}

// Each row gives the cursor row and top row before the key and both after. With 20 visible rows a
// page is 19 rows, so PgDown moves from row 50 with top 45 to row 69 with top 64.
void TestKeys::pagingMovesByOneRowLessThanTheVisibleRows_data()
{
    QTest::addColumn<QString>("keys");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("topRow");
    QTest::addColumn<int>("rowAfter");
    QTest::addColumn<int>("topRowAfter");

    // 100 data rows (rows 2 .. 101), 20 of them visible.
    QTest::newRow("page down") << "PgDown" << 50 << 45 << 69 << 64;
    QTest::newRow("page up") << "PgUp" << 69 << 64 << 50 << 45;
    // Near the end the move stops at the last row, 101. The top row stays at 82, where rows
    // 82..101 are already all visible.
    QTest::newRow("page down near the end") << "PgDown" << 95 << 82 << 101 << 82;
    // Near the start the move stops at the first data row, 2, and the top row stays there.
    QTest::newRow("page up near the start") << "PgUp" << 5 << 2 << 2 << 2;
    // The Ctrl forms jump within the visible rows without scrolling: to the top row 45, or to the
    // bottom one, 45 + 19 = 64.
    QTest::newRow("ctrl page up goes to the top visible row") << "Ctrl+PgUp" << 50 << 45 << 45 << 45;
    QTest::newRow("ctrl page down goes to the bottom visible row") << "Ctrl+PgDown" << 50 << 45 << 64 << 45;
}

void TestKeys::pagingMovesByOneRowLessThanTheVisibleRows()
{
    QFETCH(QString, keys);
    QFETCH(int, row);
    QFETCH(int, topRow);
    QFETCH(int, rowAfter);
    QFETCH(int, topRowAfter);

    // 1600 bytes at 16 per row give 100 data rows, so RowCount is 102 with the two fixed rows.
    auto editor = NewLoadedEditor(1600);
    editor->show();
    QVERIFY(QTest::qWaitForWindowExposed(editor.get()));
    // Find the height that shows exactly 20 rows.
    int height = 100;
    // Grows the height one pixel at a time until 20 rows are visible, giving up at 4000. The
    // following QCOMPARE catches a font for which the count jumps past 20.
    while (editor->VisibleRowCount() < 20 && height < 4000)
        editor->resize(900, ++height);
    QCOMPARE(editor->VisibleRowCount(), 20);
    QCOMPARE(editor->RowCount(), 102);

    // Column 7 is a hex digit column, and the test expects paging to keep the cursor in it.
    editor->MoveColRow(7, row, true, true);
    editor->SetTopRow(topRow);
    QCOMPARE(editor->TopRow(), topRow);

    PressKeys(*editor, keys);

    QCOMPARE(editor->Row(), rowAfter);
    QCOMPARE(editor->TopRow(), topRowAfter);
    QCOMPARE(editor->Col(), 7);
}

// Each row gives the key pressed and what the hook writes back, then the key and shift state the
// hook must see, and finally the resulting cell, size, insert mode and bookmark 3's position.
void TestKeys::keyHookSeesTheKeyAndCanReplaceOrSwallowIt_data()
{
    QTest::addColumn<QString>("keys");
    QTest::addColumn<int>("replacement"); // the key the hook leaves; 0 swallows
    QTest::addColumn<int>("seenKey");
    QTest::addColumn<unsigned>("seenShift");
    QTest::addColumn<QString>("cell");
    QTest::addColumn<int>("sizeAfter");
    QTest::addColumn<bool>("insertMode");
    QTest::addColumn<int>("bookmark3");

    // A replacement of 0 swallows the key. The cursor stays on 20h1, the size stays 40 and the
    // selection 20-22 survives.
    QTest::newRow("swallowed right") << "Right" << 0 << int(VK_RIGHT) << 0u << "20h1" << 40 << false << -1;
    QTest::newRow("swallowed insert") << "Ins" << 0 << int(VK_INSERT) << 0u << "20h1" << 40 << false << -1;
    QTest::newRow("swallowed ctrl delete") << "Ctrl+Del" << 0 << int(VK_DELETE) << unsigned(ssCtrl) << "20h1" << 40 << false << -1;
    QTest::newRow("swallowed bookmark") << "Ctrl+Shift+3" << 0 << int('3') << unsigned(ssShift | ssCtrl) << "20h1" << 40 << false << -1;
    QTest::newRow("swallowed plain key keeps the selection") << "Down" << 0 << int(VK_DOWN) << 0u << "20h1" << 40 << false << -1;
    // Down rewritten to Right moves one digit instead of one row, so 20h1 becomes 20h2.
    QTest::newRow("down replaced by right") << "Down" << int(VK_RIGHT) << int(VK_DOWN) << 0u << "20h2" << 40 << false << -1;
    // A replacement of -1 leaves the key untouched, so Ctrl+Shift+3 sets bookmark 3 at the
    // cursor's byte 20. In the swallowed rows bookmark 3 keeps -1.
    QTest::newRow("unhandled bookmark key") << "Ctrl+Shift+3" << -1 << int('3') << unsigned(ssShift | ssCtrl) << "20h1" << 40 << false << 20;
}

void TestKeys::keyHookSeesTheKeyAndCanReplaceOrSwallowIt()
{
    QFETCH(QString, keys);
    QFETCH(int, replacement);
    QFETCH(int, seenKey);
    QFETCH(unsigned, seenShift);
    QFETCH(QString, cell);
    QFETCH(int, sizeAfter);
    QFETCH(bool, insertMode);
    QFETCH(int, bookmark3);

    auto editor = NewLoadedEditor(40);
    const TGridCoord start = CellOf(*editor, QStringLiteral("20h1"));
    editor->MoveColRow(start.X, start.Y, true, true);
    // The selection is made after the cursor move, so that the rows can show that a swallowed key
    // leaves it alone.
    editor->SelectRange(20, 22);
    int key = -1;
    unsigned shift = 0;
    // The hook receives the key by reference. Writing to Key replaces the key for the control, and
    // 0 is used to swallow it.
    editor->OnKeyDown = [&](QObject *sender, Word &Key, TShiftState Shift) {
        QCOMPARE(sender, editor.get());
        // A key click with modifiers also delivers the Shift and Control keys themselves. Skipping
        // them keeps the recorded key the main one.
        if (Key == VK_SHIFT || Key == VK_CONTROL)
            return;
        key = Key;
        shift = Shift;
        // A negative replacement leaves the key as it was sent.
        if (replacement >= 0)
            Key = Word(replacement);
    };

    PressKeys(*editor, keys);

    QCOMPARE(key, seenKey);
    QCOMPARE(shift, seenShift);
    QCOMPARE(CellName(*editor), cell);
    QCOMPARE(editor->DataSize(), sizeAfter);
    QCOMPARE(editor->InsertMode(), insertMode);
    QCOMPARE(editor->Bookmark(3).Position, bookmark3);
    if (replacement == 0)
        QCOMPARE(SelectionName(*editor), QStringLiteral("20-22"));
}

// The layout parents the editor and the line edit to the window. With WantTabs off, Tab must move
// the focus to the next widget without moving the cursor.
void TestKeys::tabLeavesTheControlWhenItDoesNotWantTabsButCtrlTStillSwitches()
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *editor = new THexEditor;
    auto *next = new QLineEdit;
    layout->addWidget(editor);
    layout->addWidget(next);
    window.resize(900, 400);
    editor->SetWantTabs(false);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    LoadBytes(*editor, 40);
    const TGridCoord start = CellOf(*editor, QStringLiteral("20h1"));
    editor->MoveColRow(start.X, start.Y, true, true);
    editor->setFocus();
    // QTRY_VERIFY waits until the focus change has been delivered.
    QTRY_VERIFY(editor->hasFocus());

    QTest::keyClick(editor, Qt::Key_Tab);
    QCOMPARE(CellName(*editor), QStringLiteral("20h1"));
    QTRY_VERIFY(next->hasFocus());

    // The click is sent to the editor directly, and Ctrl+T still switches fields while Tab is not
    // wanted.
    QTest::keyClick(editor, Qt::Key_T, Qt::ControlModifier);
    QCOMPARE(CellName(*editor), QStringLiteral("20c"));
}

// The key hook called directly, so that the exception it raises reaches
// the test instead of passing through the event dispatch.
class TKeyTarget : public THexEditor {
public:
    using TCustomHexEditor::KeyDown;
};

void TestKeys::ctrlDeleteWithFixedSizeRaisesAndRemovesNothing()
{
    // KeyDown is reachable here because the using-declaration in TKeyTarget makes the inherited
    // protected member public.
    TKeyTarget editor;
    editor.resize(900, 400);
    editor.Loaded();
    LoadBytes(editor, 40);
    // NoSizeChange is set after the bytes are loaded, so the document already holds 40 bytes.
    editor.SetNoSizeChange(true);
    const TGridCoord start = CellOf(editor, QStringLiteral("5h1"));
    editor.MoveColRow(start.X, start.Y, true, true);

    // KeyDown takes the key by reference, like the hook in the test above.
    Word key = VK_DELETE;
    QString error;
    try {
        editor.KeyDown(key, ssCtrl);
    } catch (const EHexEditor &e) {
        error = e.Message();
    }

    // The test expects removal under a fixed size to fail with this message and to leave the size,
    // byte 5's value 5 and the modified flag unchanged.
    QCOMPARE(error, QStringLiteral("Cannot update undo storage"));
    QCOMPARE(editor.DataSize(), 40);
    QCOMPARE(editor.Data(5), Byte(5));
    QVERIFY(!editor.Modified());
}

QTEST_MAIN(TestKeys)
#include "tst_keys.moc"
