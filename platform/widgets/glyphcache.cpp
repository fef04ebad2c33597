/*
 * Renders characters into images once and returns cached copies. Glyph keeps transparent ink per
 * code point and colour, and Cell keeps a finished opaque rectangle per code point, colours, size
 * and offset. Both use the current font's tables, which SetFont picks from a map keyed by the font
 * key. On a miss they render, call Count and insert. A ratio change or the image limit drops every
 * table, so a returned reference lasts only until the next call that renders.
 */
#include "glyphcache.h"

#include <QPainter>

namespace {

// Beyond this many cached images every table is dropped and rendering starts
// anew, which bounds the memory that fonts, characters and colours can take.
constexpr int MaxImages = 16384;

} // namespace

void TGlyphCache::SetFont(const QFont &font)
{
    const QString key = font.key();
    // A font with the same key keeps its tables and metrics. FTable is tested as well, so a first
    // call made before any table exists still selects one.
    if (FTable && key == FFontKey)
        return;
    FFont = font;
    FFontKey = key;
    FMetrics.reset();
    FTable = &FTables[key];
}

const QFontMetrics &TGlyphCache::Metrics()
{
    if (!FMetrics)
        FMetrics.emplace(FFont);
    return *FMetrics;
}

void TGlyphCache::SetDevicePixelRatio(qreal ratio)
{
    if (ratio == FRatio)
        return;
    FRatio = ratio;
    FTables.clear();
    FImageCount = 0;
    FTable = &FTables[FFontKey];
}

void TGlyphCache::Count()
{
    if (!FTable)
        SetFont(FFont);
    // The image about to be inserted is counted first. Past the limit the tables are cleared and
    // the count restarts at 1 for that image. FTable is pointed at a fresh table so the caller's
    // insert lands there.
    if (++FImageCount <= MaxImages)
        return;
    FTables.clear();
    FImageCount = 1;
    FTable = &FTables[FFontKey];
}

const TGlyph &TGlyphCache::Glyph(char32_t codePoint, TColor rgb)
{
    if (!FTable)
        SetFont(FFont);
    // The code point goes in the high 32 bits and the colour in the low 24, with the alpha byte
    // masked off: 'A' in 0xFF0000 gives 0x4100FF0000.
    const quint64 key = (quint64(codePoint) << 32) | quint32(rgb & 0xFFFFFF);
    const auto found = FTable->Glyphs.constFind(key);
    if (found != FTable->Glyphs.constEnd())
        return *found;
    Count();
    return *FTable->Glyphs.insert(key, Render(codePoint, rgb));
}

TGlyph TGlyphCache::Render(char32_t codePoint, TColor rgb)
{
    const QString text = QString::fromUcs4(&codePoint, 1);
    const QFontMetrics &metrics = Metrics();
    TGlyph glyph;
    glyph.Advance = metrics.horizontalAdvance(text);
    // The ink rectangle relative to the baseline origin, with a pixel more on
    // every side for antialiasing.
    const QRect ink = metrics.boundingRect(text).adjusted(-1, -1, 1, 1);
    if (codePoint == 0 || ink.isEmpty())
        return glyph;
    // Moves the ink from baseline coordinates to cell coordinates: with ascent 12 and ink.top()
    // -10, the image sits 2 pixels below the cell top.
    glyph.Offset = QPoint(ink.left(), metrics.ascent() + ink.top());
    glyph.Image = QImage(ink.size() * FRatio, QImage::Format_ARGB32_Premultiplied);
    glyph.Image.setDevicePixelRatio(FRatio);
    glyph.Image.fill(Qt::transparent);
    QPainter painter(&glyph.Image);
    painter.setFont(FFont);
    painter.setPen(ToQColor(rgb));
    painter.drawText(QPointF(-ink.left(), -ink.top()), text);
    return glyph;
}

const QImage &TGlyphCache::Cell(char32_t codePoint, TColor foreground, TColor background, QSize size,
                                QPoint textOffset)
{
    if (!FTable)
        SetFont(FFont);
    const TCellKey key{codePoint, foreground & 0xFFFFFF, background & 0xFFFFFF, size, textOffset};
    const auto found = FTable->Cells.constFind(key);
    if (found != FTable->Cells.constEnd())
        return *found;
    QImage image(size * FRatio, QImage::Format_RGB32);
    image.setDevicePixelRatio(FRatio);
    image.fill(ToQColor(background));
    if (codePoint != 0) {
        // Drawn straight onto its background, as text output would draw it.
        QPainter painter(&image);
        painter.setFont(FFont);
        painter.setPen(ToQColor(foreground));
        painter.drawText(QPointF(textOffset.x(), textOffset.y() + Metrics().ascent()),
                         QString::fromUcs4(&codePoint, 1));
    }
    Count();
    return *FTable->Cells.insert(key, image);
}
