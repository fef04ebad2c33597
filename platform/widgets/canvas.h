// A drawing surface with brush, font, pen and a text background colour,
// painting through a QPainter.
//
// Font and brush are selected lazily: changing them only marks them; fetching
// Handle() (which every text output, SetBkColor and GetTextExtentPoint32W
// do) selects what is marked: a selected font sets the text colour to the
// font colour, a selected solid brush sets the text background colour to the
// brush colour (a clear brush makes the background transparent). FillRect
// selects only the brush. SetBkColor sets the text background colour on the
// selected state, so a later brush change overrides it.
//
// Text is drawn from pre-rendered glyph images, so that a paint of thousands
// of single characters stays fast.
#pragma once

#include "colors.h"
#include "glyphcache.h"
#include "types.h"

#include <QFont>
#include <QString>

class QPainter;
class QImage;
class TCanvas;

enum TBrushStyle { bsSolid, bsClear };

class TBrush {
public:
    TColor Color() const { return FColor; }
    TBrushStyle Style() const { return FStyle; }
    // Setting a colour also makes a clear brush solid again.
    void SetColor(TColor color);
    void SetStyle(TBrushStyle style);

private:
    friend class TCanvas;
    explicit TBrush(TCanvas *owner) : FOwner(owner) {}
    TCanvas *FOwner;
    TColor FColor = clWhite;
    TBrushStyle FStyle = bsSolid;
};

class TPen {
public:
    TColor Color() const { return FColor; }
    void SetColor(TColor color) { FColor = color; }

private:
    TColor FColor = clBlack;
};

class TFont {
public:
    TColor Color() const { return FColor; }
    void SetColor(TColor color);
    // The size in the font's own unit: pixels for a pixel-sized font, else
    // points. Setting back the size the assigned font had restores that font
    // exactly.
    int Size() const;
    void SetSize(int size);
    const QFont &Font() const { return FFont; }
    // Takes the face and colour of another font.
    void Assign(const QFont &font, TColor color);

private:
    friend class TCanvas;
    explicit TFont(TCanvas *owner) : FOwner(owner) {}
    TCanvas *FOwner;
    QFont FFont;
    QFont FAssigned; // the font as assigned, before any size change
    TColor FColor = clWindowText;
};

// Text output options.
enum : unsigned { ETO_OPAQUE = 2, ETO_CLIPPED = 4 };

class TCanvas {
public:
    TCanvas();
    TCanvas(const TCanvas &) = delete;
    TCanvas &operator=(const TCanvas &) = delete;

    // Draws on this painter until the next call (nullptr: only metrics work).
    // Whatever the canvas still holds back is drawn on the old one first.
    void SetPainter(QPainter *painter);
    // The painter, for drawing past the canvas; everything the canvas drew
    // so far is on it.
    QPainter *Painter();

    TBrush Brush;
    TFont Font;
    TPen Pen;

    // Selects the marked font and brush and returns the canvas's device state.
    TCanvas *Handle();
    // Text background colour of the device state (an RGB value; a system
    // colour is resolved). Selects first, as fetching the handle does.
    void SetBkColor(TColor rgb);
    TColor BkColor() const { return FBkColor; }
    TColor TextColor() const { return FTextColor; }
    // Whether text output without ETO_OPAQUE fills behind the text (a solid
    // brush was selected last).
    bool BkOpaque() const { return FBkOpaque; }

    void FillRect(const TRect &rect);
    // Draws the text with the top-left of its first character cell at
    // (x, y) in the text colour; with ETO_OPAQUE the clip rectangle is first
    // filled with the text background colour, with ETO_CLIPPED the text is
    // clipped to it. U+0000 draws nothing.
    void ExtTextOutW(int x, int y, unsigned options, const TRect &clip, const QString &text);
    // Width and height of the text in the selected font; false when it cannot
    // be measured.
    bool GetTextExtentPoint32W(const QString &text, QSize &size);
    void MoveTo(int x, int y);
    // A 1-pixel line in the pen colour from the pen position to (x, y),
    // without the end point; the pen position moves to (x, y).
    void LineTo(int x, int y);
    // A 1-pixel frame in the pen colour just inside the rectangle (Right and
    // Bottom exclusive), filled with the brush unless it is clear.
    void Rectangle(const TRect &rect);
    // A dotted frame that inverts every other pixel, so it shows on any
    // background; drawing it twice removes it.
    void DrawFocusRect(const TRect &rect);
    // Draws the image at (x, y), blending by its alpha.
    void Draw(int x, int y, const QImage &image);
    // Metrics of the current font (they work without a painter too).
    int TextWidth(const QString &text);
    int TextHeight(const QString &text);

private:
    friend class TBrush;
    friend class TFont;
    void BrushChanged() { FBrushChanged = true; }
    void FontChanged(bool face);
    void SelectBrush();
    void SelectFont();
    void FillPixels(const QRect &rect, TColor rgb);
    // A FillRect is held back until the next drawing, so that text drawn
    // opaquely over part of it does not fill those pixels twice.
    void FlushFill();
    // Draws the held-back fill except where the rectangle will cover it.
    void FlushFillAround(const QRect &covered);
    bool OpaqueCellText(int x, int y, unsigned options, const QRect &clip, const QString &text);
    void DrawGlyphs(int x, int y, const QRect *clip, const QString &text);
    int TextAdvance(const QString &text);

    QPainter *FPainter = nullptr;
    bool FBrushChanged = true;
    bool FFontChanged = true;
    bool FFaceChanged = true;
    TColor FBkColor = clWhite;
    TColor FTextColor = clBlack;
    bool FBkOpaque = true;
    QPoint FPenPos;
    TGlyphCache FGlyphs;
    QRect FPendingFill;
    TColor FPendingColor = clWhite;
};
