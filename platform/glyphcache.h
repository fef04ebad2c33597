// Pre-rendered glyphs for fast text output: one small image per font,
// character and colour, drawn with a plain image blit (which also clips it
// exactly) instead of laying out text for every character.
#pragma once

#include "colors.h"

#include <QFont>
#include <QFontMetrics>
#include <QHash>
#include <QImage>
#include <QPoint>
#include <QString>
#include <map>
#include <optional>

struct TGlyph {
    QImage Image;  // the character's ink, antialiased, on transparency; null when it has none
    QPoint Offset; // where the image goes relative to the top-left of the text cell
    int Advance = 0;
};

class TGlyphCache {
public:
    // The font that later glyphs are rendered in.
    void SetFont(const QFont &font);
    const QFont &Font() const { return FFont; }
    // Metrics of that font.
    const QFontMetrics &Metrics();
    // Glyphs are rendered for this device pixel ratio; a change drops them.
    void SetDevicePixelRatio(qreal ratio);
    // The glyph of a code point in a resolved RGB colour.
    const TGlyph &Glyph(char32_t codePoint, TColor rgb);

private:
    using TTable = QHash<quint64, TGlyph>;
    TGlyph Render(char32_t codePoint, TColor rgb);

    QFont FFont;
    QString FFontKey;
    std::optional<QFontMetrics> FMetrics;
    qreal FRatio = 1.0;
    std::map<QString, TTable> FTables; // by font key (entries stay in place)
    TTable *FTable = nullptr;       // the current font's table
    int FGlyphCount = 0;
};
