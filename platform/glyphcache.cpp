#include "glyphcache.h"

#include <QPainter>

namespace {

// Beyond this many glyphs every table is dropped and rendering starts anew,
// which bounds the memory that fonts, characters and colours can take.
constexpr int MaxGlyphs = 16384;

} // namespace

void TGlyphCache::SetFont(const QFont &font)
{
    const QString key = font.key();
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
    FGlyphCount = 0;
    FTable = &FTables[FFontKey];
}

const TGlyph &TGlyphCache::Glyph(char32_t codePoint, TColor rgb)
{
    if (!FTable)
        SetFont(FFont);
    const quint64 key = (quint64(codePoint) << 32) | quint32(rgb & 0xFFFFFF);
    const auto found = FTable->constFind(key);
    if (found != FTable->constEnd())
        return *found;
    if (FGlyphCount >= MaxGlyphs) {
        FTables.clear();
        FGlyphCount = 0;
        FTable = &FTables[FFontKey];
    }
    ++FGlyphCount;
    return *FTable->insert(key, Render(codePoint, rgb));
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
