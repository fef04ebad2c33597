/*
 * Converts TColor values. A system colour (high byte FF) is looked up in the current application
 * palette on every call, any other value has its high byte cleared, and conversion to QColor
 * unpacks the $00BBGGRR byte order.
 */
#include "colors.h"

#include <QApplication>
#include <QPalette>

namespace {

QColor systemColor(int index)
{
    // The palette is read on each call, so palette changes take effect on the next resolution.
    const QPalette pal = QApplication::palette();
    switch (index) {
    case 0x00: return pal.color(QPalette::Button);            // scroll bar
    case 0x01: return pal.color(QPalette::Window);            // desktop
    case 0x02: return pal.color(QPalette::Highlight);         // active caption
    case 0x05: return pal.color(QPalette::Base);              // window
    case 0x06: return pal.color(QPalette::Shadow);            // window frame
    case 0x08: return pal.color(QPalette::Text);              // window text
    case 0x0D: return pal.color(QPalette::Highlight);
    case 0x0E: return pal.color(QPalette::HighlightedText);
    case 0x0F: return pal.color(QPalette::Button);            // button face
    case 0x10: return pal.color(QPalette::Dark);              // button shadow
    case 0x11: return pal.color(QPalette::Disabled, QPalette::Text);
    case 0x12: return pal.color(QPalette::ButtonText);
    case 0x14: return pal.color(QPalette::Light);             // button highlight
    // Any index not listed falls back to the window colour.
    default: return pal.color(QPalette::Window);
    }
}

} // namespace

TColor ColorToRGB(TColor color)
{
    // The cast to unsigned makes the high-byte test work for negative int32 values. For example,
    // clWindowText gives index 8.
    if ((std::uint32_t(color) & 0xFF000000u) == 0xFF000000u)
        return FromQColor(systemColor(color & 0xFF));
    return color & 0x00FFFFFF;
}

QColor ToQColor(TColor color)
{
    const TColor rgb = ColorToRGB(color);
    // Red is the low byte, matching the RGB() packing.
    return QColor(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF);
}

TColor FromQColor(const QColor &color)
{
    // Alpha is dropped, so the result is always an opaque RGB value.
    return RGB(color.red(), color.green(), color.blue());
}
