// A drawing surface with brush, font, pen and a text background colour,
// painting through a QPainter.
//
// Font and brush are selected lazily: changing them only marks them; fetching
// Handle() (which every text output does) selects what is marked, and a
// selected solid brush sets the text background colour to the brush colour.
// FillRect selects only the brush. SetBkColor sets the text background
// colour on the selected state, so a later brush change overrides it.
#pragma once

#include "colors.h"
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
    // Point size as QFont reports it (pixel-sized fonts convert at 96 dpi).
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
    void SetPainter(QPainter *painter);
    QPainter *Painter() const { return FPainter; }

    TBrush Brush;
    TFont Font;
    TPen Pen;

    // Selects the marked font and brush and returns the canvas's device state.
    TCanvas *Handle();
    // Text background colour of the device state (an RGB value).
    void SetBkColor(TColor rgb);
    TColor BkColor() const { return FBkColor; }
    TColor TextColor() const { return FTextColor; }

    void FillRect(const TRect &rect);
    // Draws the text at (x, y); with ETO_OPAQUE the clip rectangle is first
    // filled with the text background colour, with ETO_CLIPPED the text is
    // clipped to it.
    void ExtTextOutW(int x, int y, unsigned options, const TRect &clip, const QString &text);
    // Width and height of the text in the selected font; false when it cannot
    // be measured.
    bool GetTextExtentPoint32W(const QString &text, QSize &size);
    void MoveTo(int x, int y);
    // A line from the pen position to (x, y), without the end point.
    void LineTo(int x, int y);
    // A frame in the pen colour, filled with the brush unless it is clear.
    void Rectangle(const TRect &rect);
    // A dotted focus frame.
    void DrawFocusRect(const TRect &rect);
    void Draw(int x, int y, const QImage &image);
    int TextWidth(const QString &text);
    int TextHeight(const QString &text);

private:
    friend class TBrush;
    friend class TFont;
    void BrushChanged() { FBrushChanged = true; }
    void FontChanged() { FFontChanged = true; }
    void SelectBrush();
    void SelectFont();

    QPainter *FPainter = nullptr;
    bool FBrushChanged = true;
    bool FFontChanged = true;
    TColor FBkColor = clWhite;
    TColor FTextColor = clBlack;
    QPoint FPenPos;
};
