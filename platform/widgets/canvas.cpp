/*
 * Implements the canvas, which paints through a QPainter set by SetPainter. Brush and font changes
 * only mark the owning canvas; the marks are turned into the text colour, text background colour
 * and glyph-cache font when drawing or measuring selects them. A FillRect is held in FPendingFill.
 * The next drawing call paints it through FlushFill, or single-character opaque text paints it
 * through FlushFillAround, which leaves out the part the text cell covers. Text comes from the
 * glyph cache FGlyphs, and lines, frames and the focus rectangle are built from 1-pixel fills.
 */
#include "canvas.h"

#include <QPainter>
#include <QPaintDevice>
#include <algorithm>
#include <cstdlib>

// --- Brush and font -------------------------------------------------------------------

void TBrush::SetColor(TColor color)
{
    FColor = color;
    // Any colour assignment makes the brush solid, so a brush set to bsClear paints again after
    // its colour changes.
    FStyle = bsSolid;
    // This only marks the brush; the background colour is recomputed when the canvas next selects
    // it.
    FOwner->BrushChanged();
}

void TBrush::SetStyle(TBrushStyle style)
{
    FStyle = style;
    FOwner->BrushChanged();
}

void TFont::SetColor(TColor color)
{
    FColor = color;
    // Passing false marks only the text colour, so the glyph cache keeps its current font.
    FOwner->FontChanged(false);
}

namespace {

int FontSize(const QFont &font)
{
    // A pixel-sized font reports pixelSize() > 0, and any other font reports its size through
    // pointSize(), so the result is in the font's own unit.
    return font.pixelSize() > 0 ? font.pixelSize() : font.pointSize();
}

} // namespace

int TFont::Size() const
{
    return FontSize(FFont);
}

void TFont::SetSize(int size)
{
    // Asking for the assigned font's size restores the whole assigned QFont rather than resizing.
    // For example, assign a 10pt font, set 12, then set 10 again to get back exactly the assigned
    // font. Other sizes keep the current unit and are clamped to at least 1.
    if (size == FontSize(FAssigned))
        FFont = FAssigned;
    else if (FFont.pixelSize() > 0)
        FFont.setPixelSize(std::max(1, size));
    else
        FFont.setPointSize(std::max(1, size));
    // Passing true marks the face, so the glyph cache receives the resized font at the next
    // selection.
    FOwner->FontChanged(true);
}

void TFont::Assign(const QFont &font, TColor color)
{
    FFont = font;
    // This copy stays unchanged by SetSize, which compares against it and returns to it.
    FAssigned = font;
    FColor = color;
    FOwner->FontChanged(true);
}

// --- Selection ------------------------------------------------------------------------

TCanvas::TCanvas()
    : Brush(this), Font(this)
{
}

void TCanvas::FontChanged(bool face)
{
    FFontChanged = true;
    // The face mark is or-ed in, so a later colour-only change cannot clear a face change that is
    // still waiting to be selected.
    FFaceChanged = FFaceChanged || face;
}

void TCanvas::SetPainter(QPainter *painter)
{
    // The held-back fill is painted before the switch, so it lands on the painter that was current
    // when it was requested.
    FlushFill();
    FPainter = painter;
    // A new drawing surface starts without anything selected.
    FFontChanged = true;
    // Text and background colours are recomputed on the next Handle(). The face mark is left as it
    // is, so the glyph cache keeps its font across painters.
    FBrushChanged = true;
    // Glyphs are rendered for the new device's pixel ratio. With a null painter or no device, the
    // previous ratio stays.
    if (painter && painter->device())
        FGlyphs.SetDevicePixelRatio(painter->device()->devicePixelRatioF());
}

void TCanvas::SelectFont()
{
    // The font is handed to the glyph cache only while the face mark is set.
    if (FFaceChanged) {
        FGlyphs.SetFont(Font.Font());
        FFaceChanged = false;
    }
    if (FFontChanged) {
        // A system font colour is resolved here, once per selection, not for every character.
        FTextColor = ColorToRGB(Font.Color());
        FFontChanged = false;
    }
}

void TCanvas::SelectBrush()
{
    if (!FBrushChanged)
        return;
    FBrushChanged = false;
    if (Brush.Style() == bsSolid) {
        FBkColor = ColorToRGB(Brush.Color());
        FBkOpaque = true;
    } else {
        // With a clear brush the background colour still changes, but FBkOpaque false means text
        // without ETO_OPAQUE draws no background.
        FBkColor = ColorToRGB(Brush.Color()) ^ 0xFFFFFF;
        FBkOpaque = false;
    }
}

TCanvas *TCanvas::Handle()
{
    SelectFont();
    SelectBrush();
    return this;
}

void TCanvas::SetBkColor(TColor rgb)
{
    // Selecting first applies any pending marks now, so they cannot overwrite this colour later;
    // only a later brush change does.
    Handle();
    FBkColor = ColorToRGB(rgb);
}

// --- Drawing --------------------------------------------------------------------------

void TCanvas::FillPixels(const QRect &rect, TColor rgb)
{
    // A null painter or an invalid rectangle (width or height of zero or less) draws nothing.
    if (FPainter && rect.isValid())
        FPainter->fillRect(rect, ToQColor(rgb));
}

QPainter *TCanvas::Painter()
{
    FlushFill();
    return FPainter;
}

void TCanvas::FlushFill()
{
    if (FPendingFill.isEmpty())
        return;
    FillPixels(FPendingFill, FPendingColor);
    // The pending fill is cleared, so each held-back fill is painted at most once.
    FPendingFill = QRect();
}

void TCanvas::FlushFillAround(const QRect &covered)
{
    const QRect fill = FPendingFill;
    if (fill.isEmpty())
        return;
    // The pending fill is cleared before painting, so no path through here can paint it a second
    // time.
    FPendingFill = QRect();
    // When the covered rectangle does not span the fill's full height, the whole fill is painted.
    if (covered.top() > fill.top() || covered.bottom() < fill.bottom()) {
        FillPixels(fill, FPendingColor);
        return;
    }
    // The covered rectangle spans the fill's height: only the parts left and
    // right of it remain.
    FillPixels(QRect(QPoint(fill.left(), fill.top()), QPoint(std::min(fill.right(), covered.left() - 1), fill.bottom())),
               FPendingColor);
    // Example: fill (0,0)-(99,19) and covered (40,0)-(47,19) paint (0,0)-(39,19) and
    // (48,0)-(99,19). A piece that ends before it starts is an invalid QRect and is skipped.
    FillPixels(QRect(QPoint(std::max(fill.left(), covered.right() + 1), fill.top()), fill.bottomRight()),
               FPendingColor);
}

void TCanvas::FillRect(const TRect &rect)
{
    SelectBrush();
    // Only one fill is held at a time, so any earlier pending one is painted first.
    FlushFill();
    // The colour is resolved now, so a later brush change does not alter the held fill. A clear
    // brush, an empty rectangle or no painter holds nothing.
    if (FPainter && Brush.Style() == bsSolid && !rect.IsEmpty()) {
        FPendingFill = rect.ToQRect();
        FPendingColor = ColorToRGB(Brush.Color());
    }
}

bool TCanvas::OpaqueCellText(int x, int y, unsigned options, const QRect &clip, const QString &text)
{
    const unsigned both = ETO_OPAQUE | ETO_CLIPPED;
    // One code point means either a single UTF-16 unit or a high/low surrogate pair.
    const bool single = text.size() == 1 || (text.size() == 2 && text.at(0).isHighSurrogate() && text.at(1).isLowSurrogate());
    // The fast path needs both ETO_OPAQUE and ETO_CLIPPED, one code point and a non-empty clip;
    // anything else falls back to the general path.
    if ((options & both) != both || !single || clip.isEmpty())
        return false;
    // The pending fill is painted except under the clip, where the cell image is drawn instead.
    FlushFillAround(clip);
    const char32_t codePoint = text.size() == 1 ? text.at(0).unicode() : QChar::surrogateToUcs4(text.at(0), text.at(1));
    // U+0000 only fills the clip with the background colour.
    if (codePoint == 0)
        FillPixels(clip, FBkColor);
    else
        FPainter->drawImage(clip.topLeft(), FGlyphs.Cell(codePoint, FTextColor, FBkColor, clip.size(), QPoint(x, y) - clip.topLeft()));
    return true;
}

void TCanvas::ExtTextOutW(int x, int y, unsigned options, const TRect &clip, const QString &text)
{
    // Selecting happens even without a painter, so TextColor() and BkColor() stay current.
    Handle();
    if (!FPainter)
        return;
    const QRect clipRect = clip.ToQRect();
    // The fast path flushes the pending fill itself, so it returns before FlushFill.
    if (OpaqueCellText(x, y, options, clipRect, text))
        return;
    FlushFill();
    if (options & ETO_OPAQUE) {
        FillPixels(clipRect, FBkColor);
    } else if (FBkOpaque) {
        // The background box runs from (x, y) for the text's advance width and the font height.
        QRect box(x, y, TextAdvance(text), FGlyphs.Metrics().height());
        if (options & ETO_CLIPPED)
            box &= clipRect;
        FillPixels(box, FBkColor);
    }
    // The clip is passed only with ETO_CLIPPED; otherwise the glyphs are unclipped.
    DrawGlyphs(x, y, (options & ETO_CLIPPED) ? &clipRect : nullptr, text);
}

void TCanvas::DrawGlyphs(int x, int y, const QRect *clip, const QString &text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t codePoint = text.at(i).unicode();
        if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            // A surrogate pair becomes one code point and consumes two units. A lone surrogate is
            // looked up as its own unit.
            codePoint = QChar::surrogateToUcs4(text.at(i), text.at(i + 1));
            ++i;
        }
        const TGlyph &glyph = FGlyphs.Glyph(codePoint, FTextColor);
        // A glyph with no image, such as a space, draws nothing but still advances the pen.
        if (!glyph.Image.isNull()) {
            const QRect target(QPoint(x, y) + glyph.Offset, glyph.Image.deviceIndependentSize().toSize());
            const QRect visible = clip ? target & *clip : target;
            if (!visible.isEmpty()) {
                const qreal ratio = glyph.Image.devicePixelRatio();
                // The source rectangle is in the image's device pixels. For example, with ratio 2
                // and the visible part starting 3 pixels into the target, the source x is 6.
                const QRectF source(QPointF(visible.topLeft() - target.topLeft()) * ratio, QSizeF(visible.size()) * ratio);
                FPainter->drawImage(QRectF(visible), glyph.Image, source);
            }
        }
        // The pen always moves by the glyph's advance, even when the glyph is clipped away.
        x += glyph.Advance;
    }
}

int TCanvas::TextAdvance(const QString &text)
{
    // Only the font is selected, so measuring works without a painter and leaves brush marks
    // pending.
    SelectFont();
    return FGlyphs.Metrics().horizontalAdvance(text);
}

bool TCanvas::GetTextExtentPoint32W(const QString &text, QSize &size)
{
    // Selects font and brush; measurement here cannot fail, so the result is always true.
    Handle();
    size = QSize(FGlyphs.Metrics().horizontalAdvance(text), FGlyphs.Metrics().height());
    return true;
}

int TCanvas::TextWidth(const QString &text)
{
    return TextAdvance(text);
}

int TCanvas::TextHeight(const QString &)
{
    // The text is ignored; the height depends only on the font.
    SelectFont();
    return FGlyphs.Metrics().height();
}

void TCanvas::MoveTo(int x, int y)
{
    FPenPos = QPoint(x, y);
}

void TCanvas::LineTo(int x, int y)
{
    const QPoint from = FPenPos;
    // The pen moves even when there is no painter to draw on.
    FPenPos = QPoint(x, y);
    if (!FPainter)
        return;
    FlushFill();
    const int dx = x - from.x();
    const int dy = y - from.y();
    if (dy == 0 && dx != 0) {
        // The start pixel is included and the end pixel left out. For example, (10,5) to (14,5)
        // fills x 10..13, and (14,5) to (10,5) fills x 11..14.
        FillPixels(dx > 0 ? QRect(from.x(), y, dx, 1) : QRect(x + 1, y, -dx, 1), Pen.Color());
        return;
    }
    if (dx == 0 && dy != 0) {
        // Vertical lines follow the same rule: the start pixel is drawn and the end pixel is not.
        FillPixels(dy > 0 ? QRect(x, from.y(), 1, dy) : QRect(x, y + 1, 1, -dy), Pen.Color());
        return;
    }
    // Any other slope, pixel by pixel, stopping before the end point.
    const int steps = std::max(std::abs(dx), std::abs(dy));
    // The loop runs for i < steps, so the end point is excluded and a zero-length line draws
    // nothing. For example, (0,0) to (3,1) draws (0,0), (1,0) and (2,1).
    for (int i = 0; i < steps; ++i) {
        const int px = from.x() + int(std::lround(double(dx) * i / steps));
        const int py = from.y() + int(std::lround(double(dy) * i / steps));
        FillPixels(QRect(px, py, 1, 1), Pen.Color());
    }
}

void TCanvas::Rectangle(const TRect &rect)
{
    SelectBrush();
    if (!FPainter || rect.IsEmpty())
        return;
    FlushFill();
    const QRect r = rect.ToQRect();
    if (Brush.Style() == bsSolid)
        FillPixels(r.adjusted(1, 1, -1, -1), Brush.Color());
    const TColor pen = Pen.Color();
    // The four pen edges lie on r's own left, top, right() and bottom().
    FillPixels(QRect(r.left(), r.top(), r.width(), 1), pen);
    FillPixels(QRect(r.left(), r.bottom(), r.width(), 1), pen);
    FillPixels(QRect(r.left(), r.top(), 1, r.height()), pen);
    FillPixels(QRect(r.right(), r.top(), 1, r.height()), pen);
}

void TCanvas::DrawFocusRect(const TRect &rect)
{
    if (!FPainter || rect.IsEmpty())
        return;
    FlushFill();
    FPainter->save();
    // Difference against white inverts each pixel, which is why a second identical call removes
    // the rectangle.
    FPainter->setCompositionMode(QPainter::CompositionMode_Difference);
    const auto dot = [this](int x, int y) {
        // Only pixels with even x + y are touched, in absolute coordinates, so both calls hit the
        // same pixels.
        if (((x + y) & 1) == 0)
            FPainter->fillRect(QRect(x, y, 1, 1), Qt::white);
    };
    // Right and Bottom are exclusive, so the last drawn column and row are one less.
    const int right = rect.Right - 1;
    const int bottom = rect.Bottom - 1;
    for (int x = rect.Left; x <= right; ++x) {
        dot(x, rect.Top);
        // A one-row rectangle draws its row once; inverting the same pixel twice would cancel it.
        if (bottom != rect.Top)
            dot(x, bottom);
    }
    // The side loops skip the top and bottom rows, so corner pixels are not inverted twice.
    for (int y = rect.Top + 1; y < bottom; ++y) {
        dot(rect.Left, y);
        if (right != rect.Left)
            dot(right, y);
    }
    // Restores the composition mode for later drawing on the same painter.
    FPainter->restore();
}

void TCanvas::Draw(int x, int y, const QImage &image)
{
    if (!FPainter || image.isNull())
        return;
    // The pending fill is painted first, so it ends up under the image.
    FlushFill();
    FPainter->drawImage(QPoint(x, y), image);
}
