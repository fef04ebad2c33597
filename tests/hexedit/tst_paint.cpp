// Painting of the hex editor control, checked on images grabbed offscreen:
// the colours of data cells (changed, selected, marked by a draw-cell
// handler), cells past the end, the order and contents of draw-cell events,
// handlers that replace or suppress a cell, bookmark icons and the restored
// font after shrinking a wide character.
#include "hexeditor.h"
#include "testsupport.h"
#include "hexmemorystream.h"

#include <QtTest>
#include <memory>
#include <vector>

namespace {

// The control with the change mark that an edit leaves on a byte.
class TPaintProbe : public THexEditor {
public:
    using THexEditor::THexEditor;
    // Sets the change mark of byte pos straight in the mark bits, without editing the data or
    // adding an undo record, and asks for a repaint so the next grab shows the mark.
    void MarkChanged(int pos)
    {
        FModifiedBytes.SetBit(pos, true);
        Invalidate();
    }
};

// Every colour differs from the others, so a sampled pixel tells which state painted it: plain
// background, the active field's fill, hex text or character text.
const TColor kBackground = clWhite;
const TColor kActiveField = RGB(200, 255, 200);
// Odd and even columns get the same colour, so a digit's expected colour does not depend on its
// column's parity.
const TColor kHexText = clTeal;
const TColor kCharText = clBlack;

// A shown, unfocused control with the main window's font and one byte per
// column group, holding the bytes. It had the focus once, with the cursor on
// the first digit, so the hex field is the active field.
std::unique_ptr<TPaintProbe> NewEditor(const QByteArray &bytes, int bytesPerRow = 16)
{
    auto editor = std::make_unique<TPaintProbe>();
    // One fixed font with a pixel size keeps the cell geometry that CellRect and CharWidth report
    // in step with what is painted.
    QFont font(QStringLiteral("Courier New"));
    font.setPixelSize(15);
    editor->setFont(font);
    editor->resize(800, 300);
    editor->Loaded();
    editor->SetBytesPerRow(bytesPerRow);
    editor->SetBytesPerColumn(1);
    editor->SetFontColor(kCharText);
    THexColors *colors = editor->Colors();
    colors->SetBackground(kBackground);
    colors->SetActiveFieldBackground(kActiveField);
    colors->SetOddColumn(kHexText);
    colors->SetEvenColumn(kHexText);
    LoadBytes(*editor, bytes);
    editor->show();
    // Returns nullptr when the window is never exposed; every test checks the pointer with QVERIFY
    // before going on.
    if (!QTest::qWaitForWindowExposed(editor.get()))
        return nullptr;
    editor->activateWindow();
    editor->setFocus();
    // Focus is taken once so that the hex field becomes the active field; if the caret ends up in
    // the character field, the colour expectations would not hold, so the control is refused.
    if (!QTest::qWaitFor([&] { return editor->hasFocus(); }) || editor->CaretInCharField())
        return nullptr;
    // Focus is dropped again, so every grab shows unfocused painting, which the grey,
    // hide-selection and non-focus frame cases depend on.
    editor->clearFocus();
    return editor;
}

QImage Grab(THexEditor &editor)
{
    // Only the viewport is grabbed, so image coordinates are the same as the CellRect coordinates
    // the tests sample with.
    return editor.viewport()->grab().toImage();
}

QColor Pixel(const QImage &image, int x, int y)
{
    return image.pixelColor(x, y);
}

QColor Q(TColor color)
{
    // Turns a TColor into a QColor so it can be compared with QImage pixels.
    return ToQColor(color);
}

// The part of a cell where its character is drawn.
TRect CharRect(const THexEditor &editor, int col, int row)
{
    const TRect cell = editor.CellRect(col, row);
    // The character part starts at the cell's left edge and is one CharWidth wide; whatever lies
    // between its Right and the cell's Right is the gap that the tests sample on their own.
    return {cell.Left, cell.Top, cell.Left + editor.CharWidth(), cell.Bottom};
}

// Pixels in the rectangle close to the colour (antialiased glyphs have only
// a few pixels of exactly their colour).
int CountNear(const QImage &image, const TRect &rect, const QColor &color)
{
    // A pixel counts when each channel is within 39 of the colour: (20, 20, 20) is near black,
    // (40, 0, 0) is not. Right and Bottom are exclusive.
    int count = 0;
    for (int y = rect.Top; y < rect.Bottom; ++y) {
        for (int x = rect.Left; x < rect.Right; ++x) {
            const QColor p = image.pixelColor(x, y);
            if (std::abs(p.red() - color.red()) < 40 && std::abs(p.green() - color.green()) < 40
                && std::abs(p.blue() - color.blue()) < 40)
                ++count;
        }
    }
    return count;
}

// Whether every pixel of the rectangle has the colour.
bool AllPixels(const QImage &image, const TRect &rect, const QColor &color)
{
    // Stops at the first mismatch with an exact comparison; an empty rectangle has no pixels and
    // gives true.
    for (int y = rect.Top; y < rect.Bottom; ++y)
        for (int x = rect.Left; x < rect.Right; ++x)
            if (image.pixelColor(x, y) != color)
                return false;
    return true;
}

// The main window's marker, for the byte value 'A': yellow on maroon.
void MarkLetterA(THexEditor &editor)
{
    // Only the canvas, the column and the row are used; the text, the rectangle and defaultDraw
    // are left as they are.
    editor.OnDrawCell = [&editor](QObject *, TCanvas *canvas, int col, int row, QString &, TRect, bool &) {
        const int pos = editor.GetPosAtCursor(col, row);
        // Skips the offset column and the ruler row (column or row 0 or less) and positions past
        // the data, so Data is never read past DataSize.
        if (col <= 0 || row <= 0 || pos >= editor.DataSize())
            return;
        // GetPosAtCursor maps both digit cells and the character cell of a byte to that byte, so
        // all three cells of an 'A' get the colours.
        if (editor.Data(pos) == 'A') {
            // The background goes on the canvas handle and the text colour on the canvas font; the
            // tests expect the default painting that follows to use both.
            canvas->Handle()->SetBkColor(ColorToRGB(clMaroon));
            canvas->Font.SetColor(clYellow);
        }
    };
}

// A copy of the arguments of one OnDrawCell call, with the text as it was when the handler ran.
struct TDrawCellCall {
    int Col;
    int Row;
    QString Text;
    TRect Rect;
};

} // namespace

class TestPaint : public QObject {
    Q_OBJECT

private slots:
    void invertAndGrayColor_data();
    void invertAndGrayColor();
    void dataCellColoursFollowChangeSelectionAndMarks_data();
    void dataCellColoursFollowChangeSelectionAndMarks();
    void cellsPastTheEndShowTheBackgroundAndRaiseNoEvent();
    void drawCellEventsComeInPaintingOrderWithTheirTextAndRect_data();
    void drawCellEventsComeInPaintingOrderWithTheirTextAndRect();
    void emptiedTextDrawsAnOpaqueCharacterRectangleWithoutGlyph();
    void suppressedDefaultDrawLeavesTheCellUnfilledButFramed();
    void bookmarkIconsAppearInTheGutterOfTheirRow_data();
    void bookmarkIconsAppearInTheGutterOfTheirRow();
    void wideUnicodeCharacterLeavesTheFontSizeAsItWas();
};

void TestPaint::invertAndGrayColor_data()
{
    // TColor values travel as ints in the data table.
    QTest::addColumn<int>("color");
    QTest::addColumn<int>("inverted");
    QTest::addColumn<int>("gray");
    QTest::newRow("white") << int(clWhite) << int(clBlack) << int(RGB(255, 255, 255));
    QTest::newRow("black") << int(clBlack) << int(clWhite) << int(RGB(0, 0, 0));
    QTest::newRow("red") << int(clRed) << int(clAqua) << int(RGB(73, 73, 73));
    QTest::newRow("green") << int(clLime) << int(clFuchsia) << int(RGB(145, 145, 145));
    QTest::newRow("blue") << int(clBlue) << int(clYellow) << int(RGB(35, 35, 35));
    // The expected values come from the resolved RGB of clWindow, so this row checks that both
    // functions resolve the system colour before working on it, whatever that colour is on the
    // platform.
    QTest::newRow("system colour is resolved") << int(clWindow) << int(ColorToRGB(clWindow) ^ 0xFFFFFF)
                                               << int(TCustomHexEditor::GrayColor(ColorToRGB(clWindow)));
}

void TestPaint::invertAndGrayColor()
{
    QFETCH(int, color);
    QFETCH(int, inverted);
    QFETCH(int, gray);
    QCOMPARE(TCustomHexEditor::InvertColor(color), inverted);
    QCOMPARE(TCustomHexEditor::GrayColor(color), gray);
}

void TestPaint::dataCellColoursFollowChangeSelectionAndMarks_data()
{
    // Byte 17 ('A', row 3) is checked, away from the cursor on byte 0. Its
    // second digit cell (column 5) is two characters wide: one for the digit,
    // one of gap; the hex field is active. Its character cell (column 36) has
    // a one-pixel gap; the character field is inactive (fill: Background).
    QTest::addColumn<int>("col");
    QTest::addColumn<bool>("changed");
    QTest::addColumn<int>("selectFirst");
    QTest::addColumn<int>("selectLast");
    QTest::addColumn<bool>("marked");
    QTest::addColumn<int>("grayOrHide"); // 0 neither, 1 GraySelectionIfNotFocused, 2 HideSelection
    // Three expectations per row: the fill of the character part, the fill of the gap to its
    // right, and the colour the glyph is drawn in.
    QTest::addColumn<int>("charRectColor");
    QTest::addColumn<int>("gapColor");
    QTest::addColumn<int>("glyphColor");

    // With 16 bytes per row, hex digits fill columns 2 to 33, the separator is 34 and characters
    // are 35 to 50. Byte 17 is the second byte of row 3, so its digits are columns 4 and 5 and its
    // character is 35 + 1 = 36.
    const int hex = 5;
    const int chr = 36;
    const TColor changedBack = 0x00A8FFFF;
    const TColor changedText = clMaroon;
    // Inverting is done first and the grey is taken of the inverted colour, the order the painting
    // is expected to use.
    const auto inv = [](TColor c) { return int(TCustomHexEditor::InvertColor(c)); };
    const auto grayInv = [](TColor c) { return int(TCustomHexEditor::GrayColor(TCustomHexEditor::InvertColor(c))); };

    QTest::newRow("hex plain") << hex << false << -1 << -1 << false << 0 << int(kActiveField) << int(kActiveField)
                               << int(kHexText);
    // The handler's background covers only the character part; the gap keeps the active field's
    // colour.
    QTest::newRow("hex marked") << hex << false << -1 << -1 << true << 0 << int(clMaroon) << int(kActiveField)
                                << int(clYellow);
    QTest::newRow("hex changed") << hex << true << -1 << -1 << false << 0 << int(changedBack) << int(kActiveField)
                                 << int(changedText);
    // When a byte is both marked and changed, the handler's colours are expected over the change
    // colours.
    QTest::newRow("hex marked and changed") << hex << true << -1 << -1 << true << 0 << int(clMaroon)
                                            << int(kActiveField) << int(clYellow);
    // A selection from 16 to 18 runs past byte 17, so its gap is inverted as well.
    QTest::newRow("hex selected") << hex << false << 16 << 18 << false << 0 << inv(kActiveField) << inv(kActiveField)
                                  << inv(kHexText);
    // A selection that ends at byte 17 inverts its character part but leaves its trailing gap in
    // the active field's colour.
    QTest::newRow("hex selected last keeps its gap") << hex << false << 16 << 17 << false << 0 << inv(kActiveField)
                                                     << int(kActiveField) << inv(kHexText);
    QTest::newRow("hex selected and changed") << hex << true << 16 << 18 << false << 0 << inv(changedBack)
                                              << inv(kActiveField) << inv(changedText);
    // Without focus only the character part and the glyph turn grey; the gap stays plainly
    // inverted.
    QTest::newRow("hex selected grey without focus") << hex << false << 16 << 18 << false << 1
                                                     << grayInv(kActiveField) << inv(kActiveField)
                                                     << grayInv(kHexText);
    QTest::newRow("hex selection hidden without focus") << hex << false << 16 << 18 << false << 2
                                                        << int(kActiveField) << int(kActiveField) << int(kHexText);
    // The character field is not the active one, so its fill is the plain background.
    QTest::newRow("char plain") << chr << false << -1 << -1 << false << 0 << int(kBackground) << int(kBackground)
                                << int(kCharText);
    QTest::newRow("char marked") << chr << false << -1 << -1 << true << 0 << int(clMaroon) << int(kBackground)
                                 << int(clYellow);
    QTest::newRow("char changed") << chr << true << -1 << -1 << false << 0 << int(changedBack) << int(kBackground)
                                  << int(changedText);
    QTest::newRow("char selected") << chr << false << 16 << 18 << false << 0 << inv(kBackground)
                                   << inv(kBackground) << inv(kCharText);
}

void TestPaint::dataCellColoursFollowChangeSelectionAndMarks()
{
    QFETCH(int, col);
    QFETCH(bool, changed);
    QFETCH(int, selectFirst);
    QFETCH(int, selectLast);
    QFETCH(bool, marked);
    QFETCH(int, grayOrHide);
    QFETCH(int, charRectColor);
    QFETCH(int, gapColor);
    QFETCH(int, glyphColor);

    QByteArray bytes(48, 'x');
    // Byte 17 is the only 'A', so the marker handler changes no other cell.
    bytes[17] = 'A';
    auto editor = NewEditor(bytes);
    QVERIFY(editor);
    editor->SetGraySelectionIfNotFocused(grayOrHide == 1);
    editor->SetHideSelection(grayOrHide == 2);
    if (changed)
        editor->MarkChanged(17);
    if (selectFirst >= 0)
        editor->SelectRange(selectFirst, selectLast);
    if (marked)
        MarkLetterA(*editor);
    // The grey and hidden-selection rows only make sense while the control has no focus.
    QVERIFY(!editor->hasFocus());

    const QImage image = Grab(*editor);
    const TRect cell = editor->CellRect(col, 3);
    const TRect charRect = CharRect(*editor, col, 3);
    // Without a gap wider than zero, the gap sample below would land inside the character part.
    QVERIFY(cell.Width() > charRect.Width());
    // Both corners are sampled one pixel in, because Right and Bottom are exclusive.
    QCOMPARE(Pixel(image, charRect.Left + 1, charRect.Top + 1), Q(charRectColor));
    QCOMPARE(Pixel(image, charRect.Right - 1, charRect.Bottom - 1), Q(charRectColor));
    QCOMPARE(Pixel(image, cell.Right - 1, cell.Top + 1), Q(gapColor));
    // Antialiasing leaves few exact pixels, so three near pixels are enough to show the glyph was
    // drawn in that colour.
    QVERIFY2(CountNear(image, charRect, Q(glyphColor)) >= 3, "the character is not drawn in its colour");
}

void TestPaint::cellsPastTheEndShowTheBackgroundAndRaiseNoEvent()
{
    // 20 bytes: row 3 holds bytes 16 to 19, its other cells are past the end.
    auto editor = NewEditor(QByteArray(20, 'x'));
    QVERIFY(editor);
    std::vector<int> positions;
    // Records only data cells: column 2 and up, row 2 and up, which leaves out the offset column
    // and the ruler.
    editor->OnDrawCell = [&](QObject *, TCanvas *, int col, int row, QString &, TRect, bool &) {
        if (col >= 2 && row >= 2)
            positions.push_back(editor->GetPosAtCursor(col, row));
    };
    const QImage image = Grab(*editor);

    QVERIFY(!positions.empty());
    // The highest position is 19, the last byte, so no event was raised for a cell past the end.
    QCOMPARE(*std::max_element(positions.begin(), positions.end()), 19);
    // Past-end digit cells would otherwise show the active field's colour.
    const QColor window = Q(editor->Color());
    // If the control's colour were the same as the active field's colour, the checks below could
    // not tell a past-end cell from a drawn one.
    QVERIFY(window != Q(kActiveField));
    // Row 3 holds bytes 16 to 19. Column 10 = 2 + 2 * 4 and column 11 are the digits of slot 20,
    // column 33 is the last digit of slot 31, column 39 = 35 + 4 is the character of slot 20, and
    // column 50 is the last character column.
    for (const int col : {2 + 2 * 4, 2 + 2 * 4 + 1, 2 + 2 * 15 + 1, 35 + 4, 50}) {
        const TRect cell = editor->CellRect(col, 3);
        QVERIFY2(AllPixels(image, cell, window), qPrintable(QStringLiteral("column %1 is not background").arg(col)));
    }
    // The last byte's cells are still drawn, in the active field's colour.
    const TRect lastByte = editor->CellRect(2 + 2 * 3 + 1, 3);
    QCOMPARE(Pixel(image, lastByte.Right - 1, lastByte.Top), Q(kActiveField));
}

void TestPaint::drawCellEventsComeInPaintingOrderWithTheirTextAndRect_data()
{
    QTest::addColumn<bool>("showRuler");
    QTest::newRow("with ruler") << true;
    QTest::newRow("without ruler") << false;
}

void TestPaint::drawCellEventsComeInPaintingOrderWithTheirTextAndRect()
{
    QFETCH(bool, showRuler);
    // Four bytes per row: hex columns 2 to 9, separator 10, characters 11
    // to 14. Ten bytes fill rows 2 and 3 and half of row 4.
    auto editor = NewEditor(QByteArray("ABCDEFGHIJ"), 4);
    QVERIFY(editor);
    editor->SetShowRuler(showRuler);
    std::vector<TDrawCellCall> calls;
    editor->OnDrawCell = [&](QObject *sender, TCanvas *canvas, int col, int row, QString &text, TRect rect,
                             bool &defaultDraw) {
        // QCOMPARE and QVERIFY inside the handler check every call: the sender is the control, the
        // canvas is its canvas, and defaultDraw starts out true.
        QCOMPARE(sender, editor.get());
        QCOMPARE(canvas, editor->Canvas());
        QVERIFY(defaultDraw);
        calls.push_back({col, row, text, rect});
    };
    Grab(*editor);

    std::vector<TGridCoord> expected;
    // With the ruler, row 0 comes first, cells 0 and 1 and then 2 to 14, separator column 10
    // included. Row 1 never raises an event.
    if (showRuler) {
        expected.push_back({0, 0});
        expected.push_back({1, 0});
        for (int col = 2; col <= 14; ++col)
            expected.push_back({col, 0});
    }
    // All offset cells are expected before any data cell.
    for (int row = 2; row <= 4; ++row)
        expected.push_back({0, row});
    for (int row = 2; row <= 4; ++row) {
        // Row 4 holds only bytes 8 and 9. The expected count is 15 + 3 + 12 + 12 + 6 = 48 with the
        // ruler and 33 without it.
        const int bytesInRow = row == 4 ? 2 : 4;
        for (int col = 2; col < 2 + 2 * bytesInRow; ++col)
            expected.push_back({col, row});
        for (int col = 11; col < 11 + bytesInRow; ++col)
            expected.push_back({col, row});
    }
    QCOMPARE(int(calls.size()), int(expected.size()));

    const QString hexDigits = QStringLiteral("0123456789ABCDEF");
    for (std::size_t i = 0; i < calls.size(); ++i) {
        const TDrawCellCall &call = calls[i];
        const QString where = QStringLiteral("event %1 at (%2, %3)").arg(i).arg(call.Col).arg(call.Row);
        QVERIFY2(call.Col == expected[i].X && call.Row == expected[i].Y, qPrintable(where));
        // Offset cells get their whole cell rectangle; every other cell gets only its character
        // part.
        QVERIFY2(call.Rect == (call.Col == 0 ? editor->CellRect(0, call.Row) : CharRect(*editor, call.Col, call.Row)),
                 qPrintable(where));
        QString text;
        if (call.Row == 0)
            text = call.Col < 2 ? QString() : editor->RulerCellText(call.Col);
        else if (call.Col == 0)
            text = editor->GetOffsetString(unsigned(call.Row - 2) * 4);
        else if (call.Col >= 11)
            text = QString(QChar('A' + (call.Row - 2) * 4 + call.Col - 11));
        else {
            // Column 5 of row 2 is byte (5 - 2) / 2 = 1, value 'B' = 0x42; the column is odd, so
            // its text is the low nibble, '2'.
            const int value = 'A' + (call.Row - 2) * 4 + (call.Col - 2) / 2;
            text = hexDigits.at(call.Col % 2 == 0 ? value >> 4 : value & 15);
        }
        QVERIFY2(call.Text == text, qPrintable(where + QStringLiteral(": ") + call.Text));
    }
}

void TestPaint::emptiedTextDrawsAnOpaqueCharacterRectangleWithoutGlyph()
{
    auto editor = NewEditor(QByteArray(48, 'W'));
    QVERIFY(editor);
    editor->OnDrawCell = [&](QObject *, TCanvas *canvas, int col, int row, QString &text, TRect, bool &) {
        // Column 5 of row 3 is the second digit of byte 17.
        if (col == 5 && row == 3) {
            canvas->Handle()->SetBkColor(ColorToRGB(clMaroon));
            text.clear();
        }
    };
    const QImage image = Grab(*editor);
    // With the text emptied, the character part is still filled with the handler's background, and
    // no glyph pixel breaks it.
    QVERIFY(AllPixels(image, CharRect(*editor, 5, 3), Q(clMaroon)));
    const TRect cell = editor->CellRect(5, 3);
    // The gap is painted as usual, in the active field's colour.
    QCOMPARE(Pixel(image, cell.Right - 1, cell.Top), Q(kActiveField));
    // The other digit of the byte still shows its '5'.
    QVERIFY(CountNear(image, CharRect(*editor, 4, 3), Q(kHexText)) >= 3);
}

void TestPaint::suppressedDefaultDrawLeavesTheCellUnfilledButFramed()
{
    auto editor = NewEditor(QByteArray(48, 'W'));
    QVERIFY(editor);
    // With the focus frame off and the position shown without focus, the unfocused cursor is
    // expected as a frame in NonFocusCursorFrame.
    editor->SetFocusFrame(false);
    editor->SetShowPositionIfNotFocused(true);
    // Moves the cursor onto byte 17; the column comes back from the control, and the row must be
    // 3.
    editor->Seek(17, 0);
    const int col = editor->Col();
    const int row = editor->Row();
    QCOMPARE(row, 3);
    editor->OnDrawCell = [&](QObject *, TCanvas *, int c, int r, QString &, TRect, bool &defaultDraw) {
        if (c == col && r == row)
            defaultDraw = false;
    };
    QVERIFY(!editor->hasFocus());
    const QImage image = Grab(*editor);
    const TRect cell = editor->CellRect(col, row);
    // The frame is expected one CharWidth wide, ending one pixel above the cell's bottom.
    const TRect frame{cell.Left, cell.Top, cell.Left + editor->CharWidth(), cell.Bottom - 1};
    // The frame in the not-focused cursor colour, the inside and the gap unfilled.
    const QColor frameColor = Q(editor->Colors()->NonFocusCursorFrame());
    QCOMPARE(Pixel(image, frame.Left, frame.Top), frameColor);
    QCOMPARE(Pixel(image, frame.Right - 1, frame.Bottom - 1), frameColor);
    // Inside the frame, and in the gap below, only the control's colour shows, not the active
    // field's fill, because default drawing was turned off for this cell.
    QVERIFY(AllPixels(image, {frame.Left + 1, frame.Top + 1, frame.Right - 1, frame.Bottom - 1}, Q(editor->Color())));
    QVERIFY(AllPixels(image, {frame.Right, cell.Top, cell.Right, cell.Bottom}, Q(editor->Color())));
}

void TestPaint::bookmarkIconsAppearInTheGutterOfTheirRow_data()
{
    QTest::addColumn<bool>("inCharField");
    QTest::addColumn<int>("icon");
    // The icon number each case is expected to paint, as given by the data.
    QTest::newRow("set in the hex field") << false << 3;
    QTest::newRow("set in the character field") << true << 13;
}

void TestPaint::bookmarkIconsAppearInTheGutterOfTheirRow()
{
    QFETCH(bool, inCharField);
    QFETCH(int, icon);
    auto editor = NewEditor(QByteArray(64, 'x'));
    QVERIFY(editor);
    // Byte 37 lies between 32 and 47, which are shown in row 4.
    editor->SetBookmark(3, 37, inCharField); // row 4
    const QImage image = Grab(*editor);
    // Converted to ARGB32 so each pixel's alpha can be read.
    const QImage iconImage = editor->BookmarkIcon(icon).convertToFormat(QImage::Format_ARGB32);
    const TRect gutter = editor->CellRect(0, 4);
    // The 10 by 10 icon is expected 3 pixels from the gutter's left and centred vertically: a 20
    // pixel gutter puts it at Top + 5.
    const QPoint at(gutter.Left + 3, gutter.Top + (gutter.Height() - 10) / 2);
    int opaque = 0;
    for (int y = 0; y < 10; ++y) {
        for (int x = 0; x < 10; ++x) {
            const QColor p = iconImage.pixelColor(x, y);
            // Pixels that are not fully opaque blend with the background, so only opaque ones are
            // compared exactly.
            if (p.alpha() != 255)
                continue;
            ++opaque;
            QCOMPARE(Pixel(image, at.x() + x, at.y() + y), QColor(p.rgb()));
        }
    }
    // More than 20 opaque pixels means the comparison tested a real icon, not an almost empty one.
    QVERIFY(opaque > 20);
    // No icon in the other rows.
    const TRect other = editor->CellRect(0, 3);
    // The first 14 pixels of row 3 cover where an icon would be (3 + 10 = 13), and they are plain
    // offset background.
    QVERIFY(AllPixels(image, {other.Left, other.Top, other.Left + 14, other.Bottom}, Q(editor->Colors()->OffsetBackground())));
}

void TestPaint::wideUnicodeCharacterLeavesTheFontSizeAsItWas()
{
    // U+56DE, little-endian, wider than a cell in any fallback font.
    auto editor = NewEditor(QByteArray("\xDE\x56\x41\x00", 4));
    QVERIFY(editor);
    editor->SetBytesPerColumn(2);
    editor->SetUnicodeChars(true);
    const int size = editor->Canvas()->Font.Size();
    // The glyph has to be wider than a cell, or the shrinking path would never run.
    QVERIFY(QFontMetrics(editor->Canvas()->Font.Font()).horizontalAdvance(QChar(0x56DE)) > editor->CharWidth());
    bool shrunkBeforeNextCell = false;
    editor->OnDrawCell = [&](QObject *, TCanvas *canvas, int, int, QString &, TRect, bool &) {
        // The flag stays set if any event sees a font size other than the starting one, so a
        // shrink that is not undone before the next cell's event fails the test.
        shrunkBeforeNextCell = shrunkBeforeNextCell || canvas->Font.Size() != size;
    };
    const QImage image = Grab(*editor);
    // After painting, the canvas font is back at its original size.
    QCOMPARE(editor->Canvas()->Font.Size(), size);
    QVERIFY(!shrunkBeforeNextCell);
    // Column 35 = 2 * 16 + 3 is the first character cell of row 2, which holds the wide character.
    QVERIFY(CountNear(image, CharRect(*editor, 2 * 16 + 3, 2), Q(kCharText)) >= 3);
}

QTEST_MAIN(TestPaint)
#include "tst_paint.moc"
