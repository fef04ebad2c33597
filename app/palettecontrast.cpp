/*
 * Computes WCAG relative luminance and contrast ratio for QColors and nudges a colour toward white
 * or black until it reaches a ratio. These are then used to adapt the hex control's stored colours
 * to a dark palette.
 */
#include "palettecontrast.h"

#include "colors.h"
#include "hexcolors.h"

#include <QPalette>
#include <cmath>

namespace {

double Channel(double c)
{
    // Linearises one sRGB channel given in 0..1; for example, 0.5 gives about 0.214.
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double Luminance(const QColor &c)
{
    return 0.2126 * Channel(c.redF()) + 0.7152 * Channel(c.greenF()) + 0.0722 * Channel(c.blueF());
}

} // namespace

double ContrastRatio(const QColor &a, const QColor &b)
{
    const double la = Luminance(a);
    const double lb = Luminance(b);
    // The added 0.05 keeps the ratio finite: white on black gives 1.05 / 0.05 = 21, and equal
    // colours give 1.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor WithContrast(QColor color, const QColor &background, double ratio)
{
    // Towards white on a dark background, towards black on a light one,
    // keeping the hue: a few steps suffice.
    const bool lighten = Luminance(background) < 0.18;
    const QColor target = lighten ? QColor(Qt::white) : QColor(Qt::black);
    // Each step moves every channel a fifth of the remaining way to the target; if 20 steps still
    // miss the ratio, the pure target colour is returned.
    for (int step = 0; step < 20 && ContrastRatio(color, background) < ratio; ++step)
        color = QColor::fromRgbF(color.redF() + (target.redF() - color.redF()) * 0.2f,
                                 color.greenF() + (target.greenF() - color.greenF()) * 0.2f,
                                 color.blueF() + (target.blueF() - color.blueF()) * 0.2f);
    return ContrastRatio(color, background) < ratio ? target : color;
}

bool IsDarkPalette(const QPalette &palette)
{
    // Dark means the base background is darker than the text, whatever their absolute values.
    return Luminance(palette.color(QPalette::Base)) < Luminance(palette.color(QPalette::Text));
}

void FollowPalette(THexColors &colors, const THexColors &stored, const QPalette &palette)
{
    colors.Assign(&stored);
    if (!IsDarkPalette(palette))
        return;
    const QColor base = palette.color(QPalette::Base);
    const QColor gutter = palette.color(QPalette::Button);
    // Both columns get the same adjusted digit colour, taken from the stored odd column and
    // checked against the base.
    const QColor digits = WithContrast(ToQColor(stored.OddColumn()), base);
    colors.SetOddColumn(FromQColor(digits));
    colors.SetEvenColumn(FromQColor(digits));
    colors.SetOffset(FromQColor(WithContrast(palette.color(QPalette::ButtonText), gutter)));
    // The current row's offset: highlighted text on the highlight.
    const QColor highlight = palette.color(QPalette::Highlight);
    colors.SetCurrentOffsetBackground(FromQColor(highlight));
    colors.SetCurrentOffset(FromQColor(WithContrast(palette.color(QPalette::HighlightedText), highlight)));
    colors.SetCursorFrame(FromQColor(WithContrast(ToQColor(stored.CursorFrame()), base, 3.0)));
}
