// The built-in bookmark icons, drawn from their pixel rows, and the cutting of
// any strip into transparent icons.
#include "bookmarkicons.h"

#include <array>

namespace {

// Each icon fills a 10 by 10 slot, in which a 6 by 8 yellow box holds a 4 by 6 digit.
constexpr int kIconSize = 10;
constexpr int kIconCount = 20;
constexpr int kBoxWidth = 6;
constexpr int kBoxHeight = 8;
constexpr int kDigitRows = 6;
constexpr int kDigitColumns = 4;

// The corners are painted this red because SplitIcons treats the colour of pixel (0, 0) as
// transparent.
const QRgb kTransparentRed = qRgb(255, 0, 0);
const QRgb kBlack = qRgb(0, 0, 0);
const QRgb kYellow = qRgb(255, 255, 0);

using TDigitRows = std::array<const char *, kDigitRows>;

// Each digit as six rows of four pixels, top row first: '#' yellow, '.' black.
const std::array<TDigitRows, 10> kDigits = {{
    {"....", ".##.", ".##.", ".##.", ".##.", "...."},  // 0
    {"##.#", "#..#", ".#.#", "##.#", "##.#", "##.#"},  // 1
    {"....", ".##.", "###.", "....", ".###", "...."},  // 2
    {"....", ".##.", "##..", "###.", ".##.", "...."},  // 3
    {".#.#", ".#.#", ".#.#", "....", "##.#", "##.#"},  // 4
    {"....", ".###", "....", "###.", "###.", "...."},  // 5
    {"....", ".###", "....", ".##.", ".##.", "...."},  // 6
    {"....", "###.", "##.#", "#.##", "#.##", "#.##"},  // 7
    {"....", ".##.", "....", ".##.", ".##.", "...."},  // 8
    {"....", ".##.", ".##.", "....", "###.", "...."},  // 9
}};

// Icon 11, the 1 of the character-field set, has its stroke one pixel
// further right.
const TDigitRows kCharFieldOne = {"###.", "##..", "#.#.", "###.", "###.", "###."};

// Icons 0 to 9 and 10 to 19 reuse the same ten digits through icon % 10, except icon 11.
const TDigitRows &DigitOfIcon(int icon)
{
    return icon == 11 ? kCharFieldOne : kDigits[icon % 10];
}

// Draws icon number `icon` into the strip at its 10-pixel slot.
void DrawIcon(QImage &strip, int icon)
{
    // The slot starts at x = icon * 10. For icon 12, that is x 120.
    const int left = icon * kIconSize;
    // The box sits at x 1 for hexadecimal-field icons and at x 3 for character-field icons. For
    // icon 12, it spans x 123 to 128.
    const int boxLeft = icon < 10 ? 1 : 3;
    const int boxTop = 1;
    for (int y = 0; y < kIconSize; ++y)
        for (int x = 0; x < kIconSize; ++x)
            strip.setPixel(left + x, y, kBlack);
    // Paints the four corner pixels of every slot, so the strip's pixel (0, 0) is always red.
    for (const int x : {0, kIconSize - 1})
        for (const int y : {0, kIconSize - 1})
            strip.setPixel(left + x, y, kTransparentRed);
    // The box covers rows 1 to 8. The digit below is drawn one pixel inside it, on rows 2 to 7,
    // which leaves a yellow frame.
    for (int y = 0; y < kBoxHeight; ++y)
        for (int x = 0; x < kBoxWidth; ++x)
            strip.setPixel(left + boxLeft + x, boxTop + y, kYellow);
    const TDigitRows &digit = DigitOfIcon(icon);
    for (int y = 0; y < kDigitRows; ++y)
        for (int x = 0; x < kDigitColumns; ++x)
            strip.setPixel(left + boxLeft + 1 + x, boxTop + 1 + y,
                           digit[y][x] == '#' ? kYellow : kBlack);
}

QImage BuildDefaultBookmarkBitmap()
{
    // RGB32 has no alpha channel, so transparency comes only from the red key colour.
    QImage strip(kIconCount * kIconSize, kIconSize, QImage::Format_RGB32);
    for (int icon = 0; icon < kIconCount; ++icon)
        DrawIcon(strip, icon);
    return strip;
}

} // namespace

QImage DefaultBookmarkBitmap()
{
    // Built once, on the first call; later calls return the same picture.
    static const QImage strip = BuildDefaultBookmarkBitmap();
    return strip;
}

std::vector<QImage> SplitIcons(const QImage &strip)
{
    // Converting to ARGB32 makes pixel() return values that can be compared with the mask. A null
    // strip gives no mask and leaves every icon fully transparent.
    const QImage argb = strip.convertToFormat(QImage::Format_ARGB32);
    const bool hasMask = !argb.isNull();
    const QRgb mask = hasMask ? argb.pixel(0, 0) : 0;
    std::vector<QImage> icons;
    icons.reserve(kIconCount);
    for (int icon = 0; icon < kIconCount; ++icon) {
        QImage image(kIconSize, kIconSize, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        for (int y = 0; y < kIconSize; ++y) {
            for (int x = 0; x < kIconSize; ++x) {
                const QPoint source(icon * kIconSize + x, y);
                // Source pixels outside the strip are skipped. For example, a 100-pixel-wide strip
                // yields icons 10 to 19 fully transparent.
                if (!argb.valid(source))
                    continue;
                const QRgb pixel = argb.pixel(source);
                // The comparison includes the alpha bits, so only an exact colour match becomes
                // transparent.
                if (!hasMask || pixel != mask)
                    image.setPixel(x, y, pixel);
            }
        }
        icons.push_back(image);
    }
    return icons;
}
