// The canvas: the colour rules of lazy font and brush selection that a
// draw-cell handler relies on, text output, metrics, lines and frames.
#include "canvas.h"

#include <QApplication>
#include <QPainter>
#include <QTest>
#include <functional>

namespace {

// A 15-pixel font. The metric tests expect a 9-pixel advance and a 17-pixel line from it, and the
// drawing tests lay out their cells by these numbers.
QFont CellFont()
{
    QFont font(QStringLiteral("Courier New"));
    font.setPixelSize(15);
    return font;
}

// Paints with a fresh canvas on an image first filled with grey.
QImage PaintOn(const std::function<void(TCanvas &)> &draw, QSize size = QSize(60, 40))
{
    // RGB32 has no alpha, so every pixel read back is an opaque colour.
    QImage image(size, QImage::Format_RGB32);
    // Mid grey (0x80 in each channel) differs from every colour painted here, so any pixel still
    // this grey was not touched.
    image.fill(QColor(0x80, 0x80, 0x80));
    QPainter painter(&image);
    TCanvas canvas;
    // The font is set before the painter is attached, and it is black unless a test changes it.
    canvas.Font.Assign(CellFont(), clBlack);
    canvas.SetPainter(&painter);
    draw(canvas);
    canvas.SetPainter(nullptr);
    return image;
}

QColor At(const QImage &image, int x, int y)
{
    return QColor(image.pixel(x, y));
}

// Pixels of the rectangle whose colour lies near the given one: a glyph is
// antialiased, so only part of it has exactly its colour.
int CountNear(const QImage &image, const TRect &rect, TColor color)
{
    // Each channel must lie within 60 of the target; for black, a pixel of (50, 50, 50) counts and
    // the grey background of 128 does not.
    const QColor target = ToQColor(color);
    int count = 0;
    // Right and Bottom are exclusive, as in the rectangles drawn.
    for (int y = rect.Top; y < rect.Bottom; ++y)
        for (int x = rect.Left; x < rect.Right; ++x) {
            const QColor c = At(image, x, y);
            if (std::abs(c.red() - target.red()) < 60 && std::abs(c.green() - target.green()) < 60
                && std::abs(c.blue() - target.blue()) < 60)
                ++count;
        }
    return count;
}

// Drawing the same scene with and without one call and counting the differing pixels isolates that
// call's ink.
int CountDiffering(const QImage &a, const QImage &b, const TRect &rect)
{
    int count = 0;
    for (int y = rect.Top; y < rect.Bottom; ++y)
        for (int x = rect.Left; x < rect.Right; ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                ++count;
    return count;
}

// A cell 18 pixels wide whose character rectangle is its left 9 pixels.
const TRect Cell{10, 10, 28, 29};
// Cell spans x 10..27 and y 10..28 (18 by 19 pixels); CharRect is its left 9 columns, x 10..18,
// one character advance of CellFont.
const TRect CharRect{10, 10, 19, 29};

// Colour changes a draw-cell handler can make between the cell's set-up and its fill.
enum THandlerStep { hsSetBkMaroon, hsFontYellow, hsBrushNavy, hsBrushClear };

} // namespace

// Lets a vector of steps travel through a QTest data column.
Q_DECLARE_METATYPE(std::vector<THandlerStep>)

class TestCanvas : public QObject {
    Q_OBJECT

private slots:
    // The order of a painted cell: the cell's colours are set, a draw-cell
    // handler may change them, then the cell is filled and its character
    // drawn opaquely into the character rectangle.
    void handlerChangesColourTheCellByTheSelectionRules_data()
    {
        // gap is the colour expected right of the character rectangle, charBackground the colour
        // expected at CharRect's top corners, and glyph the colour the letter's ink must be near.
        QTest::addColumn<std::vector<THandlerStep>>("steps");
        QTest::addColumn<TColor>("gap");
        QTest::addColumn<TColor>("charBackground");
        QTest::addColumn<TColor>("glyph");
        QTest::newRow("no handler") << std::vector<THandlerStep>{} << clWhite << clSilver << clTeal;
        QTest::newRow("marker: background and font colour")
            << std::vector<THandlerStep>{hsSetBkMaroon, hsFontYellow} << clWhite << clMaroon << clYellow;
        // Changing the brush after the text background was set also gives the text background the
        // brush colour, so the whole cell turns navy.
        QTest::newRow("brush change colours the whole cell")
            << std::vector<THandlerStep>{hsBrushNavy} << clNavy << clNavy << clTeal;
        QTest::newRow("brush change overrides an earlier background")
            << std::vector<THandlerStep>{hsSetBkMaroon, hsBrushNavy} << clNavy << clNavy << clTeal;
        // A text background set after the brush change overrides it again: the gap stays navy but
        // the character rectangle turns maroon.
        QTest::newRow("background set after a brush change stays")
            << std::vector<THandlerStep>{hsBrushNavy, hsSetBkMaroon} << clNavy << clMaroon << clTeal;
        // A clear brush leaves the grey gap unfilled, and the row expects black behind the
        // character.
        QTest::newRow("clear brush fills nothing, text background inverted")
            << std::vector<THandlerStep>{hsBrushClear} << clGray << clBlack << clTeal;
    }
    void handlerChangesColourTheCellByTheSelectionRules()
    {
        QFETCH(std::vector<THandlerStep>, steps);
        QFETCH(TColor, gap);
        QFETCH(TColor, charBackground);
        QFETCH(TColor, glyph);
        const QImage image = PaintOn([&](TCanvas &canvas) {
            canvas.Brush.SetColor(clWhite);
            canvas.Font.SetColor(clTeal);
            // Set on the handle, the way a handler sets it, so the brush rules are checked against
            // a directly set background.
            canvas.Handle()->SetBkColor(ColorToRGB(clSilver));
            for (THandlerStep step : steps) {
                switch (step) {
                case hsSetBkMaroon: canvas.Handle()->SetBkColor(ColorToRGB(clMaroon)); break;
                case hsFontYellow: canvas.Font.SetColor(clYellow); break;
                case hsBrushNavy: canvas.Brush.SetColor(clNavy); break;
                case hsBrushClear: canvas.Brush.SetStyle(bsClear); break;
                }
            }
            canvas.FillRect(Cell);
            // ETO_OPAQUE fills CharRect with the text background before the glyph is drawn;
            // ETO_CLIPPED keeps the ink within CharRect.
            canvas.ExtTextOutW(Cell.Left, Cell.Top, ETO_CLIPPED | ETO_OPAQUE, CharRect, QStringLiteral("A"));
        });
        // Pixel (25, 20) lies inside Cell but right of CharRect (x 19..27), so only FillRect can
        // colour it.
        QCOMPARE(At(image, 25, 20), ToQColor(gap));
        QCOMPARE(At(image, CharRect.Left, CharRect.Top), ToQColor(charBackground));
        QCOMPARE(At(image, CharRect.Right - 1, CharRect.Top), ToQColor(charBackground));
        QVERIFY2(CountNear(image, CharRect, glyph) >= 5, "the glyph is not in its colour");
        // Cell.Right is exclusive, so x 28 lies just outside the cell.
        QCOMPARE(At(image, Cell.Right, Cell.Top), QColor(0x80, 0x80, 0x80)); // nothing outside the cell
    }

    void aNullCharacterOnlyFillsItsRectangle()
    {
        const QImage image = PaintOn([](TCanvas &canvas) {
            canvas.Font.SetColor(clBlack);
            canvas.SetBkColor(clYellow);
            canvas.ExtTextOutW(CharRect.Left, CharRect.Top, ETO_CLIPPED | ETO_OPAQUE, CharRect, QString(QChar(0)));
        });
        // The null character draws no ink, so all 9 by 19 = 171 pixels carry the opaque yellow.
        QCOMPARE(CountNear(image, CharRect, clYellow), CharRect.Width() * CharRect.Height());
    }

    void clippedTextStaysInsideItsRectangle_data()
    {
        QTest::addColumn<unsigned>("options");
        QTest::addColumn<bool>("inkOutside");
        QTest::newRow("clipped") << unsigned(ETO_CLIPPED) << false;
        QTest::newRow("clipped and opaque") << unsigned(ETO_CLIPPED | ETO_OPAQUE) << false;
        QTest::newRow("not clipped") << 0u << true;
    }
    void clippedTextStaysInsideItsRectangle()
    {
        QFETCH(unsigned, options);
        QFETCH(bool, inkOutside);
        // "W" is wider than these 4 pixels, so unclipped ink spills to the right.
        const TRect narrow{10, 10, 14, 29}; // the left 4 pixels of a "W"
        const auto draw = [&](bool withText) {
            return PaintOn([&](TCanvas &canvas) {
                canvas.Brush.SetStyle(bsClear);
                canvas.Font.SetColor(clWhite);
                canvas.SetBkColor(clGray);
                if (withText)
                    canvas.ExtTextOutW(narrow.Left, narrow.Top, options, narrow, QStringLiteral("W"));
            });
        };
        // The blank image has the same settings, so every difference counted is the letter's ink.
        const QImage blank = draw(false);
        const QImage text = draw(true);
        QVERIFY(CountDiffering(blank, text, narrow) > 0);
        // Everything right of the clip rectangle, up to the 60-pixel image edge.
        const TRect rightOfClip{narrow.Right, 0, 60, 40};
        QCOMPARE(CountDiffering(blank, text, rightOfClip) > 0, inkOutside);
    }

    // Without ETO_OPAQUE, a solid brush fills the text's box in the brush colour and a clear brush
    // leaves the background alone.
    void textWithoutOpaqueFillsBehindOnlyForASolidBrush()
    {
        const auto draw = [](TBrushStyle style) {
            return PaintOn([&](TCanvas &canvas) {
                canvas.Brush.SetColor(clYellow);
                canvas.Brush.SetStyle(style);
                canvas.Font.SetColor(clBlack);
                canvas.ExtTextOutW(10, 10, 0, TRect{}, QStringLiteral("ab"));
            });
        };
        // The text box is two advances wide and one line high.
        const QImage solid = draw(bsSolid);
        QCOMPARE(At(solid, 10, 10), ToQColor(clYellow));
        // Two 9-pixel advances and a 17-pixel line put the box's last pixel at (27, 26).
        QCOMPARE(At(solid, 10 + 2 * 9 - 1, 10 + 17 - 1), ToQColor(clYellow));
        // x 28 is one past the two advances, so it is still grey.
        QCOMPARE(At(solid, 10 + 2 * 9, 10), QColor(0x80, 0x80, 0x80));
        const QImage clear = draw(bsClear);
        QCOMPARE(At(clear, 10, 10), QColor(0x80, 0x80, 0x80));
        // The box spans x 10..27 and y 10..26, and at least some of the black ink must fall inside
        // it.
        QVERIFY(CountNear(clear, TRect{10, 10, 28, 27}, clBlack) >= 5);
    }

    void metricsComeFromTheFontWithoutAPainter()
    {
        TCanvas canvas;
        canvas.Font.Assign(CellFont(), clWindowText);
        QCOMPARE(canvas.TextWidth(QStringLiteral("w")), 9);
        // "yY" has both a capital and a descender, and the expected height is the full 17-pixel
        // line.
        QCOMPARE(canvas.TextHeight(QStringLiteral("yY")), 17);
        QSize size;
        QVERIFY(canvas.GetTextExtentPoint32W(QStringLiteral("0x120"), size));
        // Five characters of 9 pixels each give 45.
        QCOMPARE(size, QSize(45, 17));
    }

    void aFontSizeSetBackRestoresTheFontExactly_data()
    {
        QTest::addColumn<QFont>("font");
        QTest::addColumn<int>("size");
        QTest::newRow("pixel size") << CellFont() << 15;
        QFont points(QStringLiteral("Courier New"));
        points.setPointSizeF(10.5);
        // A point size of 10.5 is reported rounded to 11.
        QTest::newRow("fractional point size") << points << 11; // reported rounded
    }
    void aFontSizeSetBackRestoresTheFontExactly()
    {
        QFETCH(QFont, font);
        QFETCH(int, size);
        TCanvas canvas;
        canvas.Font.Assign(font, clBlack);
        QCOMPARE(canvas.Font.Size(), size);
        const int width = canvas.TextWidth(QStringLiteral("w"));
        // Four smaller must give a narrower "w" than the saved width.
        canvas.Font.SetSize(size - 4);
        QCOMPARE(canvas.Font.Size(), size - 4);
        QVERIFY(canvas.TextWidth(QStringLiteral("w")) < width);
        canvas.Font.SetSize(size);
        // Setting the reported size back must restore the original font unchanged; for example the
        // 10.5-point font, reported as 11, goes to 7 and back to 11 and must again equal the
        // 10.5-point font, not an 11-point one.
        QCOMPARE(canvas.Font.Font(), font);
        QCOMPARE(canvas.TextWidth(QStringLiteral("w")), width);
    }

    // A line covers its start pixel but not its end pixel, in any direction.
    void linesLeaveOutTheirEndPoint()
    {
        const QImage image = PaintOn([](TCanvas &canvas) {
            canvas.Pen.SetColor(clRed);
            canvas.MoveTo(5, 5);
            canvas.LineTo(15, 5); // right
            canvas.MoveTo(30, 20);
            canvas.LineTo(20, 20); // left
            canvas.MoveTo(40, 5);
            canvas.LineTo(40, 15); // down
        });
        const QColor red = ToQColor(clRed);
        const QColor grey(0x80, 0x80, 0x80);
        // Right from 5 to 15 paints x 5..14; left from 30 to 20 paints x 30..21; down from 5 to 15
        // paints y 5..14.
        QCOMPARE(At(image, 5, 5), red);
        QCOMPARE(At(image, 14, 5), red);
        QCOMPARE(At(image, 15, 5), grey);
        QCOMPARE(At(image, 30, 20), red);
        QCOMPARE(At(image, 21, 20), red);
        QCOMPARE(At(image, 20, 20), grey);
        QCOMPARE(At(image, 40, 14), red);
        QCOMPARE(At(image, 40, 15), grey);
    }

    void rectangleFramesInsideItsBoundsAndFillsWithTheBrush_data()
    {
        QTest::addColumn<TBrushStyle>("style");
        QTest::addColumn<QColor>("inside");
        QTest::newRow("solid brush") << bsSolid << ToQColor(clYellow);
        QTest::newRow("clear brush") << bsClear << QColor(0x80, 0x80, 0x80);
    }
    // The frame lies inside the rectangle's exclusive bounds: columns 10 and 19, rows 10 and 29.
    // The inside takes the brush, or stays grey under a clear brush.
    void rectangleFramesInsideItsBoundsAndFillsWithTheBrush()
    {
        QFETCH(TBrushStyle, style);
        QFETCH(QColor, inside);
        const QImage image = PaintOn([&](TCanvas &canvas) {
            canvas.Pen.SetColor(clBlue);
            canvas.Brush.SetColor(clYellow);
            canvas.Brush.SetStyle(style);
            canvas.Rectangle(TRect{10, 10, 20, 30});
        });
        const QColor blue = ToQColor(clBlue);
        QCOMPARE(At(image, 10, 10), blue);
        QCOMPARE(At(image, 19, 29), blue);
        QCOMPARE(At(image, 19, 15), blue);
        QCOMPARE(At(image, 15, 29), blue);
        // x 20 and y 30 are the exclusive Right and Bottom, so they stay grey.
        QCOMPARE(At(image, 20, 15), QColor(0x80, 0x80, 0x80));
        QCOMPARE(At(image, 15, 30), QColor(0x80, 0x80, 0x80));
        QCOMPARE(At(image, 11, 11), inside);
        QCOMPARE(At(image, 18, 28), inside);
    }

    // The focus frame is dotted, and each dot inverts the pixel's bits, so drawing it a second
    // time restores the image.
    void aFocusFrameInvertsEveryOtherPixelAndDrawnTwiceVanishes()
    {
        const TRect frame{10, 10, 20, 30};
        const QImage once = PaintOn([&](TCanvas &canvas) { canvas.DrawFocusRect(frame); });
        const QImage twice = PaintOn([&](TCanvas &canvas) {
            canvas.DrawFocusRect(frame);
            canvas.DrawFocusRect(frame);
        });
        // Inverting 0x80 in each channel gives 0x7F.
        const QColor inverted(0x7F, 0x7F, 0x7F);
        const QColor grey(0x80, 0x80, 0x80);
        QCOMPARE(At(once, 10, 10), inverted);
        QCOMPARE(At(once, 11, 10), grey);
        QCOMPARE(At(once, 19, 29), inverted);
        QCOMPARE(At(once, 15, 15), grey); // inside stays
        QCOMPARE(At(once, 20, 10), grey); // Right is exclusive
        // Drawn twice, the frame leaves no pixel of the image different from an untouched one.
        QCOMPARE(CountDiffering(twice, PaintOn([](TCanvas &) {}), TRect{0, 0, 60, 40}), 0);
    }

    // A fully opaque red pixel is painted as it is; a fully transparent blue one leaves the grey
    // below.
    void drawBlendsAnImageByItsAlpha()
    {
        QImage icon(2, 1, QImage::Format_ARGB32);
        icon.setPixel(0, 0, qRgba(255, 0, 0, 255));
        icon.setPixel(1, 0, qRgba(0, 0, 255, 0));
        const QImage image = PaintOn([&](TCanvas &canvas) { canvas.Draw(5, 6, icon); });
        QCOMPARE(At(image, 5, 6), QColor(255, 0, 0));
        QCOMPARE(At(image, 6, 6), QColor(0x80, 0x80, 0x80));
    }
};

// QTEST_MAIN creates the QApplication these painting tests need.
QTEST_MAIN(TestCanvas)
#include "tst_canvas.moc"
