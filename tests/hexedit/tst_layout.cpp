// Grid geometry of the hex editor control: grid size, column widths from the
// font, the mapping between byte positions and cells, the automatic bytes per
// row, the gutter and the ruler, driven through the control's public API.
#include "hexeditor.h"
#include "testsupport.h"
#include "hexmemorystream.h"

#include <QFontInfo>
#include <climits>
#include <QtTest>
#include <functional>
#include <memory>
#include <vector>

namespace {

// A control with the main window's font, its empty document started, then
// holding size bytes.
std::unique_ptr<THexEditor> NewEditor(int size = 0)
{
    auto editor = std::make_unique<THexEditor>();
    // Courier New at 15 px is expected to resolve to Liberation Mono, 9 px wide, and every width
    // in the tables below follows from that.
    QFont font(QStringLiteral("Courier New"));
    font.setPixelSize(15);
    editor->setFont(font);
    // The fixed size gives the grid room before Loaded() starts the empty document.
    editor->resize(1000, 400);
    editor->Loaded();
    if (size > 0)
        LoadBytes(*editor, size);
    return editor;
}

// Column widths as a string of codes, for the columns first..last.
// Hex digits: '1', '2', '3' for 1, 2, 3 character widths. Character columns:
// 'n' plain (cw + 1), 'u' end of a ruler unit ((3 cw) div 2 + 1), 'b' and 'B'
// the same with a block gap (+ cw), 'L' the last column (2 cw + 1).
QString WidthCodes(const THexEditor &editor, int first, int last)
{
    // Character-column widths are matched before digit multiples. With cw 9, a width of 10 reads
    // as n, 14 as u, 19 as L or b, 23 as B, and 9, 18 or 27 as 1, 2 or 3.
    const int cw = editor.CharWidth();
    QString codes;
    for (int x = first; x <= last; ++x) {
        const int w = editor.ColWidths(x);
        QChar code = QLatin1Char('?');
        if (w == cw + 1)
            code = QLatin1Char('n');
        else if (w == (3 * cw) / 2 + 1)
            code = QLatin1Char('u');
        else if (w == 2 * cw + 1)
            code = QLatin1Char(x == editor.ColCount() - 1 ? 'L' : 'b');
        else if (w == (3 * cw) / 2 + 1 + cw)
            code = QLatin1Char('B');
        else if (w % cw == 0 && w / cw <= 3)
            code = QChar(QLatin1Char('0').unicode() + w / cw);
        // Any other width stays '?', a code that no expected string contains.
        codes += code;
    }
    return codes;
}

} // namespace

// Each private slot is one layout test, and its _data slot, where present, supplies the rows.
class TestLayout : public QObject {
    Q_OBJECT

private slots:
    void courierNewResolvesToLiberationMonoMetrics();
    void gridSizeFollowsDataSizeAndMode_data();
    void gridSizeFollowsDataSizeAndMode();
    void digitColumnsWidenAtGroupAndBlockEnds_data();
    void digitColumnsWidenAtGroupAndBlockEnds();
    void charColumnsWidenAtUnitAndBlockEnds_data();
    void charColumnsWidenAtUnitAndBlockEnds();
    void posAtCursorMapsEveryKindOfCell_data();
    void posAtCursorMapsEveryKindOfCell();
    void cursorAtPosAndOtherFieldColMapBack_data();
    void cursorAtPosAndOtherFieldColMapBack();
    void publicPosAtCursorLeavesInCharFieldUnchanged();
    void layoutSettersRejectInvalidValuesAndChangeNothing_data();
    void layoutSettersRejectInvalidValuesAndChangeNothing();
    void bytesPerRowKeepsTheCursorOnItsByteAndDigit_data();
    void bytesPerRowKeepsTheCursorOnItsByteAndDigit();
    void autoBytesPerRowFitsTheClientWidth();
    void showRulerGivesRowZeroItsHeight();
    void fontChangeRecomputesTheLayout();
    void gutterWidthFollowsTheLastRowOffset_data();
    void gutterWidthFollowsTheLastRowOffset();
    void offsetTextsOfTheControl_data();
    void offsetTextsOfTheControl();
    void formatUnitFollowsRowAndColumnSizes_data();
    void formatUnitFollowsRowAndColumnSizes();
    void failedOffsetFormatKeepsTheOldFormatAndGutter_data();
    void failedOffsetFormatKeepsTheOldFormatAndGutter();
    void offsetTextHandlerReplacesTextAndCannotRecurse();
    void unitSettersRejectInvalidValues_data();
    void unitSettersRejectInvalidValues();
    void rulerCellTextsFollowUnitsBaseAndCase_data();
    void rulerCellTextsFollowUnitsBaseAndCase();
    void rulerNumberBaseOutOfRangeBecomesSixteen_data();
    void rulerNumberBaseOutOfRangeBecomesSixteen();
    void bytesPerUnitDropsASelectionOfOtherLength_data();
    void bytesPerUnitDropsASelectionOfOtherLength();
};

void TestLayout::courierNewResolvesToLiberationMonoMetrics()
{
    // A missing metric-compatible font would change every width below.
    auto editor = NewEditor();
    QCOMPARE(QFontInfo(editor->font()).family(), QStringLiteral("Liberation Mono"));
    QCOMPARE(editor->CharWidth(), 9);
    QCOMPARE(editor->CharHeight(), 17 + 2);
    QCOMPARE(editor->DefaultRowHeight(), editor->CharHeight());
}

// ColCount is three per byte plus 3, so 16 per row gives 51 and 256 gives 771. RowCount is the
// data rows plus the two fixed rows, with one data row even for empty data.
void TestLayout::gridSizeFollowsDataSizeAndMode_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("bytesPerRow");
    QTest::addColumn<bool>("insertMode");
    QTest::addColumn<bool>("unicode");
    QTest::addColumn<int>("rowCount");
    QTest::addColumn<int>("colCount");
    QTest::newRow("empty") << 0 << 16 << false << false << 3 << 51;
    QTest::newRow("empty, insert mode") << 0 << 16 << true << false << 3 << 51;
    QTest::newRow("two full rows") << 32 << 16 << false << false << 4 << 51;
    // Insert mode adds a row only when the data ends on a row boundary. 32 bytes need a third data
    // row for the append position, while 33 bytes already have one.
    QTest::newRow("two full rows, insert mode") << 32 << 16 << true << false << 5 << 51;
    QTest::newRow("one byte more") << 33 << 16 << false << false << 5 << 51;
    QTest::newRow("one byte more, insert mode") << 33 << 16 << true << false << 5 << 51;
    // In unicode mode the character field has one column per two bytes, 8 for 16 bytes, so the
    // count is 51 - 8 = 43.
    QTest::newRow("unicode") << 32 << 16 << false << true << 4 << 43;
    // 5 bytes at one per row make 5 data rows, and 3 * 1 + 3 = 6 columns.
    QTest::newRow("one byte per row") << 5 << 1 << false << false << 7 << 6;
    QTest::newRow("256 per row") << 300 << 256 << false << false << 4 << 771;
}

void TestLayout::gridSizeFollowsDataSizeAndMode()
{
    QFETCH(int, size);
    QFETCH(int, bytesPerRow);
    QFETCH(bool, insertMode);
    QFETCH(bool, unicode);
    QFETCH(int, rowCount);
    QFETCH(int, colCount);
    auto editor = NewEditor(size);
    editor->SetBytesPerRow(bytesPerRow);
    editor->SetUnicodeChars(unicode);
    editor->SetInsertMode(insertMode);
    // AdjustGridSize is called explicitly after the three setters, before the sizes are read.
    editor->AdjustGridSize();
    QCOMPARE(editor->RowCount(), rowCount);
    QCOMPARE(editor->ColCount(), colCount);
    QCOMPARE(editor->FixedCols(), 2);
    QCOMPARE(editor->FixedRows(), 2);
    // The last column is always the last character column, twice as wide.
    QCOMPARE(editor->ColWidths(colCount - 1), 2 * editor->CharWidth() + 1);
}

// One code per column from 2 to 34. Each byte has two digit columns, and the last digit of a
// column group is one character wider, so groups of 2 bytes read 1112. A block end widens that
// digit to 3, but not at the row's end, where the final pair stays 12 and column 34 reads 1.
void TestLayout::digitColumnsWidenAtGroupAndBlockEnds_data()
{
    QTest::addColumn<int>("bytesPerColumn");
    QTest::addColumn<int>("bytesPerBlock");
    QTest::addColumn<QString>("widths"); // columns 2..34 (hex digits and separator)
    QTest::newRow("groups of 2") << 2 << -1 << "11121112111211121112111211121112" "1";
    QTest::newRow("groups of 2, blocks of 4") << 2 << 4 << "11121113111211131112111311121112" "1";
    QTest::newRow("groups of 1") << 1 << -1 << "12121212121212121212121212121212" "1";
    QTest::newRow("groups of 1, blocks of 2") << 1 << 2 << "12131213121312131213121312131212" "1";
    // A block size of 1 is expected to add no gaps at all.
    QTest::newRow("blocks of 1 give no gap") << 2 << 1 << "11121112111211121112111211121112" "1";
}

void TestLayout::digitColumnsWidenAtGroupAndBlockEnds()
{
    QFETCH(int, bytesPerColumn);
    QFETCH(int, bytesPerBlock);
    QFETCH(QString, widths);
    auto editor = NewEditor(64);
    editor->SetBytesPerColumn(bytesPerColumn);
    editor->SetBytesPerBlock(bytesPerBlock);
    QCOMPARE(WidthCodes(*editor, 2, 34), widths);
    // Column 1 is expected to stay 6 pixels wide whatever the grouping.
    QCOMPARE(editor->ColWidths(1), 6);
}

// Character columns start at 35, and the last one always reads L, so a mark that would fall on it
// is not seen. Ruler units of 4 mark the fourth, eighth and twelfth columns with u, and the
// sixteenth shows L.
void TestLayout::charColumnsWidenAtUnitAndBlockEnds_data()
{
    QTest::addColumn<int>("rulerUnit");
    QTest::addColumn<int>("bytesPerBlock");
    QTest::addColumn<bool>("separateBlocks");
    QTest::addColumn<bool>("unicode");
    QTest::addColumn<QString>("widths"); // every character column
    QTest::newRow("plain") << -1 << -1 << true << false << "nnnnnnnnnnnnnnnL";
    QTest::newRow("ruler units of 4") << 4 << -1 << true << false << "nnnunnnunnnunnnL";
    QTest::newRow("blocks of 4") << -1 << 4 << true << false << "nnnbnnnbnnnbnnnL";
    QTest::newRow("blocks of 4 not separated") << -1 << 4 << false << false << "nnnnnnnnnnnnnnnL";
    // Where a unit end and a block end meet, the widths add: B is u plus cw.
    QTest::newRow("units of 2 and blocks of 4") << 2 << 4 << true << false << "nunBnunBnunBnunL";
    // Unicode gives 8 character columns for 16 bytes. Block ends of 4 bytes fall on every second
    // column, while ruler units leave every column plain.
    QTest::newRow("unicode, blocks of 4") << -1 << 4 << true << true << "nbnbnbnL";
    QTest::newRow("unicode ignores ruler units") << 4 << -1 << true << true << "nnnnnnnL";
}

void TestLayout::charColumnsWidenAtUnitAndBlockEnds()
{
    QFETCH(int, rulerUnit);
    QFETCH(int, bytesPerBlock);
    QFETCH(bool, separateBlocks);
    QFETCH(bool, unicode);
    QFETCH(QString, widths);
    auto editor = NewEditor(64);
    editor->SetUnicodeChars(unicode);
    editor->SetRulerBytesPerUnit(rulerUnit);
    editor->SetBytesPerBlock(bytesPerBlock);
    editor->SetSeparateBlocksInCharField(separateBlocks);
    QCOMPARE(WidthCodes(*editor, 35, editor->ColCount() - 1), widths);
}

// Positions are for 32 bytes at 16 per row. Data rows start at row 2, digit columns 2..33 map by
// (col - 2) / 2, and character columns 35..50 map by col - 35. For example, column 5 in row 3 is
// 16 + 1 = 17.
void TestLayout::posAtCursorMapsEveryKindOfCell_data()
{
    QTest::addColumn<int>("col");
    QTest::addColumn<int>("row");
    QTest::addColumn<bool>("unicode");
    QTest::addColumn<int>("pos");
    QTest::newRow("first digit") << 2 << 2 << false << 0;
    QTest::newRow("second digit") << 5 << 3 << false << 17;
    QTest::newRow("last digit") << 33 << 3 << false << 31;
    QTest::newRow("character") << 36 << 3 << false << 17;
    QTest::newRow("last character") << 50 << 2 << false << 15;
    QTest::newRow("gutter of row 2") << 0 << 2 << false << 0;
    // Fixed and separator cells map to neighbouring bytes. The gutter maps to the previous row's
    // last byte, giving 0 in row 2, which has no row above. Column 1 maps to the row's first byte,
    // and column 34 to the next row's first byte.
    QTest::newRow("gutter: last byte of the row above") << 0 << 3 << false << 15;
    QTest::newRow("spacer: first byte of the row") << 1 << 3 << false << 16;
    QTest::newRow("separator: first byte of the next row") << 34 << 3 << false << 32;
    // Cells of rows 0 and 1 map to 0.
    QTest::newRow("ruler row") << 40 << 0 << false << 0;
    QTest::newRow("spacer row") << 12 << 1 << false << 0;
    // Rows past the data are still mapped: row 100 gives (100 - 2) * 16 = 1568, without being
    // limited to the data size.
    QTest::newRow("past the data") << 2 << 100 << false << 1568;
    // A row of INT_MAX gives INT_MAX rather than an overflowed value.
    QTest::newRow("beyond the int range") << 2 << INT_MAX << false << INT_MAX;
    // In unicode mode each character column covers two bytes. Column 36 is (36 - 35) * 2 = 2, and
    // column 42 in row 3 is 16 + 14 = 30, while digit columns still map per byte.
    QTest::newRow("unicode character") << 36 << 2 << true << 2;
    QTest::newRow("unicode last character") << 42 << 3 << true << 30;
    QTest::newRow("unicode digit") << 7 << 2 << true << 2;
}

void TestLayout::posAtCursorMapsEveryKindOfCell()
{
    QFETCH(int, col);
    QFETCH(int, row);
    QFETCH(bool, unicode);
    QFETCH(int, pos);
    auto editor = NewEditor(32);
    editor->SetUnicodeChars(unicode);
    QCOMPARE(editor->GetPosAtCursor(col, row), pos);
}

// Each row checks the mapping back from a position to a cell, plus the matching column in the
// other field. A negative position gives the first cell.
void TestLayout::cursorAtPosAndOtherFieldColMapBack_data()
{
    QTest::addColumn<int>("pos");
    QTest::addColumn<bool>("inCharField");
    QTest::addColumn<bool>("unicode");
    QTest::addColumn<int>("col");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("otherCol");
    QTest::newRow("negative") << -1 << true << false << 2 << 2 << 35;
    QTest::newRow("hex field") << 17 << false << false << 4 << 3 << 36;
    QTest::newRow("char field") << 17 << true << false << 36 << 3 << 4;
    QTest::newRow("end of a row") << 15 << true << false << 50 << 2 << 32;
    // In unicode mode byte 6's first digit is column 2 + 12 = 14, and its character column is 35 +
    // 6 / 2 = 38. Odd byte 7 shares column 38, whose other-field column is byte 6's digit column,
    // 14.
    QTest::newRow("unicode hex field") << 6 << false << true << 14 << 2 << 38;
    QTest::newRow("unicode char field") << 6 << true << true << 38 << 2 << 14;
    QTest::newRow("unicode odd byte") << 7 << true << true << 38 << 2 << 14;
}

void TestLayout::cursorAtPosAndOtherFieldColMapBack()
{
    QFETCH(int, pos);
    QFETCH(bool, inCharField);
    QFETCH(bool, unicode);
    QFETCH(int, col);
    QFETCH(int, row);
    QFETCH(int, otherCol);
    auto editor = NewEditor(32);
    editor->SetUnicodeChars(unicode);
    const TGridCoord cell = editor->GetCursorAtPos(pos, inCharField);
    QCOMPARE(cell.X, col);
    QCOMPARE(cell.Y, row);
    QCOMPARE(editor->GetOtherFieldCol(cell.X), otherCol);
}

void TestLayout::publicPosAtCursorLeavesInCharFieldUnchanged()
{
    auto editor = NewEditor(32);
    QVERIFY(!editor->InCharField());
    // Column 40 in row 2 is byte 5 in the character field. The public call maps it without
    // switching InCharField.
    QCOMPARE(editor->GetPosAtCursor(40, 2), 5);
    QVERIFY(!editor->InCharField());

    // The cursor's field query maps with the tracking form.
    editor->MoveColRow(40, 2, true, true);
    QVERIFY(editor->CursorInCharField());
    QVERIFY(editor->InCharField());
    // After the cursor has moved to the character field, mapping a hex cell still leaves
    // InCharField set.
    QCOMPARE(editor->GetPosAtCursor(2, 2), 0);
    QVERIFY(editor->InCharField());
}

// 16 and 2 are the initial values. Counts of 0, 257 and below zero are rejected, and odd counts
// are rejected in unicode mode.
void TestLayout::layoutSettersRejectInvalidValuesAndChangeNothing_data()
{
    QTest::addColumn<QString>("setting");
    QTest::addColumn<int>("value");
    QTest::addColumn<bool>("unicode");
    QTest::addColumn<QString>("message");
    const QString perLine = QStringLiteral("Invalid bytes per line argument");
    const QString perColumn = QStringLiteral("Invalid bytes per column argument");
    QTest::newRow("row 0") << "row" << 0 << false << perLine;
    QTest::newRow("row 257") << "row" << 257 << false << perLine;
    QTest::newRow("row negative") << "row" << -16 << false << perLine;
    QTest::newRow("row odd in unicode") << "row" << 15 << true << perLine;
    QTest::newRow("column 0") << "column" << 0 << false << perColumn;
    QTest::newRow("column 257") << "column" << 257 << false << perColumn;
    QTest::newRow("column odd in unicode") << "column" << 3 << true << perColumn;
}

void TestLayout::layoutSettersRejectInvalidValuesAndChangeNothing()
{
    QFETCH(QString, setting);
    QFETCH(int, value);
    QFETCH(bool, unicode);
    QFETCH(QString, message);
    // 100 bytes at 16 per row need 7 data rows, hence RowCount 9 with the fixed rows.
    auto editor = NewEditor(100);
    editor->SetUnicodeChars(unicode);
    const int colCount = editor->ColCount();
    // Codes are taken for every column from 2 to the end, so any width change caused by the
    // rejected call shows up.
    const QString widthsBefore = WidthCodes(*editor, 2, colCount - 1);
    QCOMPARE(ErrorOf([&] {
                 if (setting == QLatin1String("row"))
                     editor->SetBytesPerRow(value);
                 else
                     editor->SetBytesPerColumn(value);
             }),
             message);
    QCOMPARE(editor->BytesPerRow(), 16);
    QCOMPARE(editor->BytesPerColumn(), 2);
    QCOMPARE(editor->ColCount(), colCount);
    QCOMPARE(editor->RowCount(), 9);
    QCOMPARE(WidthCodes(*editor, 2, colCount - 1), widthsBefore);
}

void TestLayout::bytesPerRowKeepsTheCursorOnItsByteAndDigit_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("insertMode");
    QTest::addColumn<int>("startCol");
    QTest::addColumn<int>("startRow");
    QTest::addColumn<int>("bytesPerRow");
    QTest::addColumn<int>("col");
    QTest::addColumn<int>("row");
    // Byte 20 is row 3, k 4 at 16 per row; row 4, k 0 at 10 per row.
    QTest::newRow("first digit") << 64 << false << 10 << 3 << 10 << 2 << 4;
    QTest::newRow("second digit") << 64 << false << 11 << 3 << 10 << 3 << 4;
    QTest::newRow("character") << 64 << false << 39 << 3 << 10 << 23 << 4;
    // Position 32 is the append position of 32 bytes, in row 4 at 16 per row. At 8 per row the
    // cursor is expected on byte 31: row 2 + 3 = 5, column 2 + 2 * 7 = 16, its first digit.
    QTest::newRow("past the end lands on the last byte") << 32 << true << 2 << 4 << 8 << 16 << 5;
}

void TestLayout::bytesPerRowKeepsTheCursorOnItsByteAndDigit()
{
    QFETCH(int, size);
    QFETCH(bool, insertMode);
    QFETCH(int, startCol);
    QFETCH(int, startRow);
    QFETCH(int, bytesPerRow);
    QFETCH(int, col);
    QFETCH(int, row);
    auto editor = NewEditor(size);
    editor->SetInsertMode(insertMode);
    editor->MoveColRow(startCol, startRow, true, true);
    QCOMPARE(editor->Col(), startCol);
    QCOMPARE(editor->Row(), startRow);
    editor->SetBytesPerRow(bytesPerRow);
    QCOMPARE(editor->Col(), col);
    QCOMPARE(editor->Row(), row);
    QCOMPARE(editor->ColCount(), 3 * bytesPerRow + 3);
}

void TestLayout::autoBytesPerRowFitsTheClientWidth()
{
    auto editor = NewEditor(4096);
    editor->SetScrollBars(ssNone); // the client width then depends only on the control's width
    editor->resize(120, 300);
    editor->show();
    QVERIFY(QTest::qWaitForWindowExposed(editor.get()));
    editor->SetAutoBytesPerRow(true);
    // At 120 px wide the test expects 2 bytes per row.
    QCOMPARE(editor->BytesPerRow(), 2);

    // A direct assignment is ignored while the width decides.
    QCOMPARE(ErrorOf([&] { editor->SetBytesPerRow(0); }), QStringLiteral("(none)"));
    QCOMPARE(editor->BytesPerRow(), 2);

    // Wide enough for 256 bytes; the resize recomputes the count.
    const int wide = editor->ColWidths(0) + 6 + 8 + editor->RowWidthFor(256) + 200;
    editor->resize(wide, 300);
    // QTRY_COMPARE waits because the recount follows the resize event.
    QTRY_COMPARE(editor->BytesPerRow(), 256);
    QCOMPARE(editor->ColCount(), 3 * 256 + 3);

    // In between, the largest even count whose successor no longer fits.
    const int frame = editor->width() - editor->viewport()->width();
    const int fixed = editor->ColWidths(0) + editor->ColWidths(1) + 8;
    // One pixel short of the width for 18 bytes gives 16, the next even count down. Exactly that
    // width gives 18.
    editor->resize(frame + fixed + editor->RowWidthFor(18) - 1, 300);
    QTRY_COMPARE(editor->BytesPerRow(), 16);
    editor->resize(frame + fixed + editor->RowWidthFor(18), 300);
    QTRY_COMPARE(editor->BytesPerRow(), 18);
}

void TestLayout::showRulerGivesRowZeroItsHeight()
{
    auto editor = NewEditor(64);
    editor->show();
    QVERIFY(QTest::qWaitForWindowExposed(editor.get()));
    // Rows 0 and 1 have zero height while the ruler is hidden, so the first data row starts at the
    // top.
    QCOMPARE(editor->RowHeights(0), 0);
    QCOMPARE(editor->RowHeights(1), 0);
    QCOMPARE(editor->CellRect(2, 2).Top, 0);

    editor->SetShowRuler(true);
    // With the ruler shown, row 0 is 3 pixels taller than a default row and pushes row 2 down by
    // its height, while row 1 stays hidden.
    QCOMPARE(editor->RowHeights(0), editor->DefaultRowHeight() + 3);
    QCOMPARE(editor->RowHeights(1), 0);
    QCOMPARE(editor->CellRect(2, 2).Top, editor->RowHeights(0));
    QCOMPARE(editor->CellRect(2, 3).Height(), editor->CharHeight());

    editor->SetShowRuler(false);
    QCOMPARE(editor->RowHeights(0), 0);
    QCOMPARE(editor->CellRect(2, 2).Top, 0);
}

void TestLayout::fontChangeRecomputesTheLayout()
{
    auto editor = NewEditor(64);
    const int oldWidth = editor->CharWidth();
    QFont bigger = editor->font();
    bigger.setPixelSize(30);
    editor->setFont(bigger);
    QVERIFY(editor->CharWidth() > oldWidth);
    // Digit column 2 is one character wide, and column 33, the row's last digit, is two characters
    // wide.
    QCOMPARE(editor->ColWidths(2), editor->CharWidth());
    QCOMPARE(editor->ColWidths(33), 2 * editor->CharWidth());
    QCOMPARE(editor->RowHeights(5), editor->CharHeight());
}

// With chars given, the expected gutter is chars * cw + 21; with chars -1 it is the fixed pixel
// width. chars is one more than the longest offset text, so "0x120", for the row at 288 in 300
// bytes, gives 6.
void TestLayout::gutterWidthFollowsTheLastRowOffset_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<QString>("format");
    QTest::addColumn<int>("gutterWidth");
    QTest::addColumn<int>("chars"); // expected FGutterChars, or -1 for the fixed width
    QTest::newRow("300 bytes: 0x120") << 300 << "-!10:0x|" << -1 << 6;
    QTest::newRow("empty: 0x0") << 0 << "-!10:0x|" << -1 << 4;
    // 65536 bytes end with the row at 65520, shown as "0xfff0" in 6 characters, so chars is 7.
    QTest::newRow("64 KiB: 0xfff0") << 65536 << "-!10:0x|" << -1 << 7;
    // An empty format still gives one character.
    QTest::newRow("empty format") << 300 << "" << -1 << 1;
    QTest::newRow("fixed digits") << 300 << "8!A:|h" << -1 << 10;
    QTest::newRow("fixed pixel width") << 300 << "-!10:0x|" << 50 << -1;
    // A pixel width of 0 also counts as a fixed width; only -1 means automatic.
    QTest::newRow("zero pixel width") << 300 << "-!10:0x|" << 0 << -1;
}

void TestLayout::gutterWidthFollowsTheLastRowOffset()
{
    QFETCH(int, size);
    QFETCH(QString, format);
    QFETCH(int, gutterWidth);
    QFETCH(int, chars);
    auto editor = NewEditor(size);
    editor->SetOffsetFormat(format);
    editor->SetGutterWidth(gutterWidth);
    const int expected = chars < 0 ? gutterWidth : chars * editor->CharWidth() + 21;
    QCOMPARE(editor->ColWidths(0), expected);

    // Back to automatic.
    editor->SetGutterWidth(-1);
    // After returning to -1, the fixed-width rows fall back to the width for "0x120", 6
    // characters.
    if (chars >= 0)
        QCOMPARE(editor->ColWidths(0), expected);
    else
        QCOMPARE(editor->ColWidths(0), 6 * editor->CharWidth() + 21);
}

void TestLayout::offsetTextsOfTheControl_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("bytesPerRow");
    QTest::addColumn<QString>("format");
    QTest::addColumn<bool>("lowerCase");
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("anyText");
    // The text is padded to the digit count of the last row's offset. 300 bytes end at 0x120, so
    // offset 0 reads 0x000, while empty data gives 0x0.
    QTest::newRow("empty data") << 0 << 16 << "-!10:0x|" << false << 0 << "0x0" << "0x0";
    QTest::newRow("300 bytes, first row") << 300 << 16 << "-!10:0x|" << false << 0 << "0x000" << "0x000";
    QTest::newRow("300 bytes, last row") << 300 << 16 << "-!10:0x|" << false << 288 << "0x120" << "0x120";
    // HexLowerCase changes the digits but not the prefix or suffix letters written in the format.
    QTest::newRow("lower case digits") << 300 << 16 << "-!10:0X|H" << true << 0xF0 << "0X0f0H" << "0X0f0H";
    // With the R% unit the number is the row index: 24 / 8 = 3, padded to 03.
    QTest::newRow("row numbers") << 300 << 8 << "R%-!10:|" << false << 24 << "03" << "03";
    // An empty format makes GetOffsetString return nothing, while GetAnyOffsetString still returns
    // FF for 255.
    QTest::newRow("empty format") << 300 << 16 << "" << false << 255 << "" << "FF";
}

void TestLayout::offsetTextsOfTheControl()
{
    QFETCH(int, size);
    QFETCH(int, bytesPerRow);
    QFETCH(QString, format);
    QFETCH(bool, lowerCase);
    QFETCH(int, position);
    QFETCH(QString, text);
    QFETCH(QString, anyText);
    auto editor = NewEditor(size);
    editor->SetBytesPerRow(bytesPerRow);
    editor->SetOffsetFormat(format);
    editor->SetHexLowerCase(lowerCase);
    QCOMPARE(editor->OffsetFormat(), format);
    QCOMPARE(editor->GetOffsetString(unsigned(position)), text);
    QCOMPARE(editor->GetAnyOffsetString(position), anyText);
}

// The unit divides the position by the current row or column size: 9 / 3 = 3, 512 / 256 = 2, 1024
// / 4 = 256 and 1024 / 256 = 4.
void TestLayout::formatUnitFollowsRowAndColumnSizes_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<int>("value"); // new BytesPerRow for R%, BytesPerColumn for C%
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("text");
    QTest::newRow("rows of 3") << "R%-!A:|" << 3 << 9 << "03";
    QTest::newRow("rows of 256") << "R%-!A:|" << 256 << 512 << "2";
    QTest::newRow("columns of 4") << "C%-!A:|" << 4 << 1024 << "256";
    QTest::newRow("columns of 256") << "C%-!A:|" << 256 << 1024 << "4";
}

void TestLayout::formatUnitFollowsRowAndColumnSizes()
{
    QFETCH(QString, format);
    QFETCH(int, value);
    QFETCH(int, position);
    QFETCH(QString, text);
    auto editor = NewEditor(300);
    const bool rowUnit = format.startsWith(QLatin1Char('R'));
    // Start from sizes the format accepts; later sizes are taken unchecked.
    if (rowUnit)
        editor->SetBytesPerRow(8);
    else
        editor->SetBytesPerColumn(1);
    // The format is set while the size is 8 or 1. With the initial 16 bytes per row the R% format
    // is rejected, as the failed-format rows show.
    editor->SetOffsetFormat(format);
    // Changing the size afterwards is accepted, and the offset text then divides by the new size.
    if (rowUnit)
        editor->SetBytesPerRow(value);
    else
        editor->SetBytesPerColumn(value);
    QCOMPARE(editor->GetOffsetString(unsigned(position)), text);
}

void TestLayout::failedOffsetFormatKeepsTheOldFormatAndGutter_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("message");
    // Each malformed format raises its own message. R% with the initial 16 bytes per row fails the
    // unit check with the value 16.
    QTest::newRow("no bar") << "10:0x" << "Missing char in offset format: |";
    QTest::newRow("no radix") << ":0x|" << "Missing char in offset format: number radix";
    QTest::newRow("bad radix") << "5!11:|" << "Invalid radix in offset format (11h), allowed: 02h..10h";
    QTest::newRow("row unit of 16") << "R%2!A:|" << "Invalid bytes per unit value 16, allowed: 1,2,4,8";
}

void TestLayout::failedOffsetFormatKeepsTheOldFormatAndGutter()
{
    QFETCH(QString, format);
    QFETCH(QString, message);
    auto editor = NewEditor(300);
    const int gutter = editor->ColWidths(0);
    QCOMPARE(ErrorOf([&] { editor->SetOffsetFormat(format); }), message);
    // The old format stays in place, together with its gutter width and parsed form.
    QCOMPARE(editor->OffsetFormat(), QStringLiteral("-!10:0x|"));
    QCOMPARE(editor->ColWidths(0), gutter);
    // The texts keep the width fitted to the data.
    QCOMPARE(editor->GetOffsetString(16), QStringLiteral("0x010"));
    // The parsed flags still hold the default unit and automatic width of the initial format.
    QCOMPARE(int(editor->ParsedOffsetFormat().Flags), int(ffDefaultUnit | ffAutoWidth));
}

void TestLayout::offsetTextHandlerReplacesTextAndCannotRecurse()
{
    auto editor = NewEditor(300);
    int calls = 0;
    // The handler receives the number and writes the text to show. It is expected to run once per
    // request.
    editor->OnGetOffsetText = [&](QObject *sender, std::int64_t number, QString &text) {
        ++calls;
        QCOMPARE(sender, editor.get());
        // A nested request falls back to the format instead of recursing.
        text = QLatin1Char('<') + editor->GetOffsetString(unsigned(number)) + QLatin1Char('>');
    };
    // The nested GetOffsetString call returns the formatted 0x010 instead of invoking the handler
    // again, so calls stays at 1.
    QCOMPARE(editor->GetOffsetString(16), QStringLiteral("<0x010>"));
    QCOMPARE(calls, 1);

    editor->AdjustGridSize();
    // The gutter is sized from the handler's text as well.
    QCOMPARE(editor->ColWidths(0), 8 * editor->CharWidth() + 21); // "<0x120>" + 1

    // A handler that fails does not leave the guard set.
    editor->OnGetOffsetText = [](QObject *, std::int64_t, QString &) { throw EHexEditor(QStringLiteral("fail")); };
    // The exception thrown by the handler reaches the caller.
    QCOMPARE(ErrorOf([&] { editor->GetOffsetString(0); }), QStringLiteral("fail"));
    editor->OnGetOffsetText = [](QObject *, std::int64_t number, QString &text) { text = QString::number(number); };
    // A new handler runs for the next request, so the failure above left no guard set.
    QCOMPARE(editor->GetOffsetString(32), QStringLiteral("32"));
}

// Units allow 1, 2, 4 and 8, and ruler units also allow -1. In unicode mode only a bytes per unit
// of 2 is accepted.
void TestLayout::unitSettersRejectInvalidValues_data()
{
    QTest::addColumn<QString>("setting");
    QTest::addColumn<int>("value");
    QTest::addColumn<bool>("unicode");
    QTest::addColumn<QString>("message");
    QTest::newRow("unit 3") << "unit" << 3 << false << "Invalid bytes per unit value 3, allowed: 1,2,4,8";
    QTest::newRow("unit -1") << "unit" << -1 << false << "Invalid bytes per unit value -1, allowed: 1,2,4,8";
    QTest::newRow("unit 4 in unicode") << "unit" << 4 << true << "BytesPerUnit must be set to 2 in unicode mode";
    QTest::newRow("ruler unit 0") << "ruler" << 0 << false
                                  << "Invalid ruler bytes per unit value 0, allowed: -1,1,2,4,8";
    QTest::newRow("ruler unit 16") << "ruler" << 16 << false
                                   << "Invalid ruler bytes per unit value 16, allowed: -1,1,2,4,8";
}

void TestLayout::unitSettersRejectInvalidValues()
{
    QFETCH(QString, setting);
    QFETCH(int, value);
    QFETCH(bool, unicode);
    QFETCH(QString, message);
    auto editor = NewEditor(64);
    editor->SetUnicodeChars(unicode);
    const int unit = editor->BytesPerUnit();
    // The ruler text is captured so the test can check that a rejected value also leaves the ruler
    // unchanged.
    const QString rulerHex = editor->RulerHexText();
    QCOMPARE(ErrorOf([&] {
                 if (setting == QLatin1String("unit"))
                     editor->SetBytesPerUnit(value);
                 else
                     editor->SetRulerBytesPerUnit(value);
             }),
             message);
    QCOMPARE(editor->BytesPerUnit(), unit);
    // The ruler unit stays at its initial -1 in every row.
    QCOMPARE(editor->RulerBytesPerUnit(), -1);
    QCOMPARE(editor->RulerHexText(), rulerHex);
}

void TestLayout::rulerCellTextsFollowUnitsBaseAndCase_data()
{
    QTest::addColumn<int>("bytesPerRow");
    QTest::addColumn<int>("bytesPerUnit");
    QTest::addColumn<int>("rulerUnit");
    QTest::addColumn<int>("base");
    QTest::addColumn<bool>("lowerCase");
    QTest::addColumn<QString>("hex");   // RulerCellText of every digit column
    QTest::addColumn<QString>("chars"); // RulerCellText of every character column
    // Digit columns show the unit index with two digits per byte of the unit, and character
    // columns show one character each. With data unit 2 and 8 bytes per row, unit 1 spans four
    // digit columns reading 0001 and two character columns reading " 1".
    QTest::newRow("defaults") << 16 << 1 << -1 << 16 << false
                              << "000102030405060708090A0B0C0D0E0F" << "0123456789ABCDEF";
    QTest::newRow("lower case") << 16 << 1 << -1 << 16 << true
                                << "000102030405060708090a0b0c0d0e0f" << "0123456789abcdef";
    QTest::newRow("decimal") << 16 << 1 << -1 << 10 << false
                             << "00010203040506070809101112131415" << "0123456789012345";
    QTest::newRow("data unit 2") << 8 << 2 << -1 << 16 << false << "0000000100020003" << " 0 1 2 3";
    // A ruler unit of 4 over data unit 2 numbers blocks of 4 bytes, using 8 digit columns and 4
    // character columns per number.
    QTest::newRow("ruler unit 4 over data unit 2") << 8 << 2 << 4 << 16 << false
                                                   << "0000000000000001" << "   0   1";
    // With 6 bytes per row and ruler units of 4, the twelve digit columns together give only the
    // eight digits of unit 0, and the six character columns give "   0".
    QTest::newRow("row not a multiple of the unit") << 6 << 1 << 4 << 16 << false << "00000000" << "   0";
}

void TestLayout::rulerCellTextsFollowUnitsBaseAndCase()
{
    QFETCH(int, bytesPerRow);
    QFETCH(int, bytesPerUnit);
    QFETCH(int, rulerUnit);
    QFETCH(int, base);
    QFETCH(bool, lowerCase);
    QFETCH(QString, hex);
    QFETCH(QString, chars);
    auto editor = NewEditor(64);
    editor->SetBytesPerRow(bytesPerRow);
    editor->SetBytesPerUnit(bytesPerUnit);
    editor->SetRulerBytesPerUnit(rulerUnit);
    editor->SetRulerNumberBase(base);
    editor->SetHexLowerCase(lowerCase);
    const int n = bytesPerRow;
    QString hexCells, charCells;
    // Digit columns run from 2 to 2n+1, the separator is 2n+2, and characters follow. The
    // separator shows two spaces, and the fixed columns show nothing.
    for (int x = 2; x <= 2 * n + 1; ++x)
        hexCells += editor->RulerCellText(x);
    for (int x = 2 * n + 3; x < editor->ColCount(); ++x)
        charCells += editor->RulerCellText(x);
    QCOMPARE(hexCells, hex);
    QCOMPARE(charCells, chars);
    QCOMPARE(editor->RulerCellText(2 * n + 2), QStringLiteral("  "));
    QCOMPARE(editor->RulerCellText(0), QString());
    QCOMPARE(editor->RulerCellText(1), QString());
}

// Bases outside 2..16 become 16, while 2 and 10 are kept.
void TestLayout::rulerNumberBaseOutOfRangeBecomesSixteen_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("base");
    QTest::newRow("1") << 1 << 16;
    QTest::newRow("17") << 17 << 16;
    QTest::newRow("0") << 0 << 16;
    QTest::newRow("2") << 2 << 2;
    QTest::newRow("10") << 10 << 10;
}

void TestLayout::rulerNumberBaseOutOfRangeBecomesSixteen()
{
    QFETCH(int, value);
    QFETCH(int, base);
    auto editor = NewEditor();
    // Starting at 8 makes a reset to 16 visible as a change.
    editor->SetRulerNumberBase(8);
    editor->SetRulerNumberBase(value);
    QCOMPARE(editor->RulerNumberBase(), base);
    // The ruler character text must equal the BuildRulerTexts result for 16 bytes per row and unit
    // 1 in the resulting base.
    QCOMPARE(editor->RulerCharText(), BuildRulerTexts(16, 1, base, false, false).Chars);
}

// The rows select bytes 4..6 (3 bytes) or bytes 4..7 (4 bytes).
void TestLayout::bytesPerUnitDropsASelectionOfOtherLength_data()
{
    QTest::addColumn<int>("selLast");
    QTest::addColumn<bool>("kept");
    QTest::newRow("3 bytes dropped") << 6 << false;
    QTest::newRow("4 bytes kept") << 7 << true;
}

void TestLayout::bytesPerUnitDropsASelectionOfOtherLength()
{
    QFETCH(int, selLast);
    QFETCH(bool, kept);
    auto editor = NewEditor(64);
    // SetSelectionBounds anchors at 4 and spans 4..selLast, so SelCount is selLast - 3.
    editor->SetSelectionBounds(4, 4, selLast);
    QCOMPARE(editor->SelCount(), selLast - 3);
    // Switching to 2 bytes per unit is expected to drop the 3-byte selection, leaving SelCount 0
    // and SelFirst -1, and to keep the 4-byte one.
    editor->SetBytesPerUnit(2);
    QCOMPARE(editor->SelCount(), kept ? selLast - 3 : 0);
    QCOMPARE(editor->SelFirst(), kept ? 4 : -1);
}

QTEST_MAIN(TestLayout)
#include "tst_layout.moc"
