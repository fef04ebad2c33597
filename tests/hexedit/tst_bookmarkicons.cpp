// The built-in bookmark strip, pixel by pixel, and its cutting into icons.
#include "bookmarkicons.h"

#include <QtTest>

namespace {

// The expected strip: 'R' pure red (the transparent colour), '.' black,
// '#' yellow. Icons 0 to 9 (hexadecimal field), then icons 10 to 19
// (character field), ten rows of 100 pixels each.
const char *const kHexFieldIcons[10] = {
    "R........RR........RR........RR........RR........RR........RR........RR........RR........RR........R",
    ".######....######....######....######....######....######....######....######....######....######...",
    ".#....#....###.##....#....#....#....#....#.#.##....#....#....#....#....#....#....#....#....#....#...",
    ".#.##.#....##..##....#.##.#....#.##.#....#.#.##....#.####....#.####....####.#....#.##.#....#.##.#...",
    ".#.##.#....#.#.##....####.#....###..#....#.#.##....#....#....#....#....###.##....#....#....#.##.#...",
    ".#.##.#....###.##....#....#....####.#....#....#....####.#....#.##.#....##.###....#.##.#....#....#...",
    ".#.##.#....###.##....#.####....#.##.#....###.##....####.#....#.##.#....##.###....#.##.#....####.#...",
    ".#....#....###.##....#....#....#....#....###.##....#....#....#....#....##.###....#....#....#....#...",
    ".######....######....######....######....######....######....######....######....######....######...",
    "R........RR........RR........RR........RR........RR........RR........RR........RR........RR........R",
};
// The same pictures as kHexFieldIcons, drawn two pixels further right: icon 0's frame spans
// columns 3 to 8 here, against 1 to 6 in the hex field table.
const char *const kCharFieldIcons[10] = {
    "R........RR........RR........RR........RR........RR........RR........RR........RR........RR........R",
    "...######....######....######....######....######....######....######....######....######....######.",
    "...#....#....####.#....#....#....#....#....#.#.##....#....#....#....#....#....#....#....#....#....#.",
    "...#.##.#....###..#....#.##.#....#.##.#....#.#.##....#.####....#.####....####.#....#.##.#....#.##.#.",
    "...#.##.#....##.#.#....####.#....###..#....#.#.##....#....#....#....#....###.##....#....#....#.##.#.",
    "...#.##.#....####.#....#....#....####.#....#....#....####.#....#.##.#....##.###....#.##.#....#....#.",
    "...#.##.#....####.#....#.####....#.##.#....###.##....####.#....#.##.#....##.###....#.##.#....####.#.",
    "...#....#....####.#....#....#....#....#....###.##....#....#....#....#....##.###....#....#....#....#.",
    "...######....######....######....######....######....######....######....######....######....######.",
    "R........RR........RR........RR........RR........RR........RR........RR........RR........RR........R",
};

// Looks up the expected code of one icon pixel: icons 10 to 19 use the character field table, and
// the column is (icon % 10) * 10 + x. For example, icon 13 at (3, 1) reads kCharFieldIcons[1][33],
// which is '#'.
char ExpectedPixel(int icon, int x, int y)
{
    const char *const *rows = icon < 10 ? kHexFieldIcons : kCharFieldIcons;
    return rows[y][(icon % 10) * 10 + x];
}

// Every code other than 'R' and '#' counts as black, so '.' needs no case of its own.
QRgb ColorOf(char code)
{
    switch (code) {
    case 'R': return qRgb(255, 0, 0);
    case '#': return qRgb(255, 255, 0);
    default: return qRgb(0, 0, 0);
    }
}

} // namespace

class TestBookmarkIcons : public QObject {
    Q_OBJECT

private slots:
    void defaultStripIs200By10();
    void everyIconMatchesItsPixelRows_data();
    void everyIconMatchesItsPixelRows();
    void iconsAreTransparentExactlyWhereTheStripHasTheCornerColour_data();
    void iconsAreTransparentExactlyWhereTheStripHasTheCornerColour();
    void stripsTooSmallOrEmptyGiveTwentyIcons();
};

void TestBookmarkIcons::defaultStripIs200By10()
{
    const QImage strip = DefaultBookmarkBitmap();
    // Twenty 10 x 10 icons side by side give a strip 200 pixels wide and 10 high.
    QCOMPARE(strip.size(), QSize(200, 10));
}

void TestBookmarkIcons::everyIconMatchesItsPixelRows_data()
{
    QTest::addColumn<int>("icon");
    // One data row per icon, 0 to 19, so a failing icon is named in the test output.
    for (int icon = 0; icon < 20; ++icon)
        QTest::addRow("icon %d", icon) << icon;
}

void TestBookmarkIcons::everyIconMatchesItsPixelRows()
{
    QFETCH(int, icon);
    const QImage strip = DefaultBookmarkBitmap();
    for (int y = 0; y < 10; ++y) {
        for (int x = 0; x < 10; ++x) {
            const char code = ExpectedPixel(icon, x, y);
            // The alpha byte is forced to 255 so that the comparison ignores whatever alpha the
            // strip's format holds and matches the opaque values qRgb builds.
            const QRgb actual = strip.pixel(icon * 10 + x, y) | 0xFF000000u;
            // The message gives the icon, the pixel and the colour found as six hexadecimal
            // digits.
            QVERIFY2(actual == ColorOf(code),
                     qPrintable(QStringLiteral("icon %1 pixel (%2, %3): expected '%4', got #%5")
                                    .arg(icon).arg(x).arg(y).arg(QLatin1Char(code))
                                    .arg(actual & 0xFFFFFF, 6, 16, QLatin1Char('0'))));
        }
    }
}

void TestBookmarkIcons::iconsAreTransparentExactlyWhereTheStripHasTheCornerColour_data()
{
    QTest::addColumn<QImage>("strip");
    // The built-in strip has red in its corner, so its red pixels are the ones expected to turn
    // transparent.
    QTest::newRow("built-in strip") << DefaultBookmarkBitmap();
    // A strip whose corner colour is green, with red and green pixels inside.
    QImage custom = DefaultBookmarkBitmap().convertToFormat(QImage::Format_RGB32);
    // A green corner makes green the transparent colour; the red pixels of the default strip must
    // now stay opaque.
    custom.setPixel(0, 0, qRgb(0, 255, 0));
    // Strip pixel (55, 4) is pixel (5, 4) of icon 5, an inner pixel that must become transparent
    // because it shares the corner colour.
    custom.setPixel(55, 4, qRgb(0, 255, 0));
    // The very last strip pixel, pixel (9, 9) of icon 19, so the check reaches the far edge of the
    // strip.
    custom.setPixel(199, 9, qRgb(0, 255, 0));
    QTest::newRow("green corner") << custom;
    // The same picture held as 8-bit indexed colours, so that pixels are read through a colour
    // table rather than stored directly.
    QTest::newRow("indexed strip") << custom.convertToFormat(QImage::Format_Indexed8);
}

void TestBookmarkIcons::iconsAreTransparentExactlyWhereTheStripHasTheCornerColour()
{
    QFETCH(QImage, strip);
    // Whatever the strip's format, the split must give exactly 20 icons.
    const std::vector<QImage> icons = SplitIcons(strip);
    QCOMPARE(icons.size(), std::size_t(20));
    // The transparent colour is whatever pixel (0, 0) holds, compared with alpha forced to 255.
    const QRgb mask = strip.pixel(0, 0) | 0xFF000000u;
    for (int icon = 0; icon < 20; ++icon) {
        QCOMPARE(icons[icon].size(), QSize(10, 10));
        QVERIFY(icons[icon].hasAlphaChannel());
        for (int y = 0; y < 10; ++y) {
            for (int x = 0; x < 10; ++x) {
                const QRgb source = strip.pixel(icon * 10 + x, y) | 0xFF000000u;
                const QRgb pixel = icons[icon].pixel(x, y);
                // Pixels in the corner colour must have alpha 0; every other pixel must equal the
                // opaque source colour exactly, so the icon may not change it.
                if (source == mask)
                    QVERIFY2(qAlpha(pixel) == 0, qPrintable(QStringLiteral("icon %1 (%2, %3) not transparent").arg(icon).arg(x).arg(y)));
                else
                    QVERIFY2(pixel == source, qPrintable(QStringLiteral("icon %1 (%2, %3) changed").arg(icon).arg(x).arg(y)));
            }
        }
    }
}

void TestBookmarkIcons::stripsTooSmallOrEmptyGiveTwentyIcons()
{
    // A null image and a 15 x 5 piece of the built-in strip, neither large enough; each must still
    // give 20 icons of 10 x 10.
    for (const QImage &strip : {QImage(), DefaultBookmarkBitmap().copy(0, 0, 15, 5)}) {
        const std::vector<QImage> icons = SplitIcons(strip);
        QCOMPARE(icons.size(), std::size_t(20));
        for (const QImage &icon : icons)
            QCOMPARE(icon.size(), QSize(10, 10));
        // Pixels the strip does not cover are transparent.
        QCOMPARE(qAlpha(icons[19].pixel(5, 5)), 0);
        // Icon 19 at (5, 5) would be strip pixel (195, 5), and icon 0 at (9, 9) lies in row 9;
        // both fall outside the 15 x 5 piece.
        QCOMPARE(qAlpha(icons[0].pixel(9, 9)), 0);
    }
    // A small strip keeps the pixels it has.
    const std::vector<QImage> icons = SplitIcons(DefaultBookmarkBitmap().copy(0, 0, 15, 5));
    // Icon 0 at (1, 1) is a '#' pixel, and icon 1 at (4, 2) is strip pixel (14, 2), a '.' pixel;
    // both lie inside the piece, whose red corner still marks red as transparent.
    QCOMPARE(icons[0].pixel(1, 1), qRgb(255, 255, 0));
    QCOMPARE(icons[1].pixel(4, 2), qRgb(0, 0, 0));
}

// The test needs no widgets, so a console-only application object is enough.
QTEST_GUILESS_MAIN(TestBookmarkIcons)
#include "tst_bookmarkicons.moc"
