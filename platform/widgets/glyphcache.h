// Pre-rendered glyphs for fast text output: one small image per font,
// character and colour, drawn with a plain image blit (which also clips it
// exactly) instead of laying out text for every character; and for the
// commonest output, one character on an opaque rectangle, the finished
// rectangle, copied in one step.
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
    // An opaque image of the given size filled with background, with the
    // glyph drawn at textOffset (the top-left of its text cell).
    const QImage &Cell(char32_t codePoint, TColor foreground, TColor background, QSize size, QPoint textOffset);

private:
    using TTable = QHash<quint64, TGlyph>;
    struct TCellKey {
        char32_t CodePoint;
        TColor Foreground;
        TColor Background;
        QSize Size;
        QPoint TextOffset;
        friend bool operator==(const TCellKey &, const TCellKey &) = default;
        friend size_t qHash(const TCellKey &key, size_t seed = 0)
        {
            return qHashMulti(seed, quint32(key.CodePoint), key.Foreground, key.Background, key.Size.width(),
                              key.Size.height(), key.TextOffset.x(), key.TextOffset.y());
        }
    };
    using TCellTable = QHash<TCellKey, QImage>;
    struct TFontTables {
        TTable Glyphs;
        TCellTable Cells;
    };
    TGlyph Render(char32_t codePoint, TColor rgb);
    // Counts one more cached image; drops everything when there are too many.
    void Count();

    QFont FFont;
    QString FFontKey;
    std::optional<QFontMetrics> FMetrics;
    qreal FRatio = 1.0;
    std::map<QString, TFontTables> FTables; // by font key (entries stay in place)
    TFontTables *FTable = nullptr;           // the current font's tables
    int FImageCount = 0;
};
