// The colour type of the control and its named colours.
#pragma once

#include <QColor>
#include <cstdint>

// $00BBGGRR, or a system colour: high byte $FF and the system colour index in
// the low byte.
using TColor = std::int32_t;

inline constexpr TColor RGB(int r, int g, int b) { return TColor(r | (g << 8) | (b << 16)); }

// System colours (resolved from the application palette by ColorToRGB).
inline constexpr TColor clScrollBar = TColor(0xFF000000u);
inline constexpr TColor clBackground = TColor(0xFF000001u);
inline constexpr TColor clActiveCaption = TColor(0xFF000002u);
inline constexpr TColor clWindow = TColor(0xFF000005u);
inline constexpr TColor clWindowFrame = TColor(0xFF000006u);
inline constexpr TColor clWindowText = TColor(0xFF000008u);
inline constexpr TColor clHighlight = TColor(0xFF00000Du);
inline constexpr TColor clHighlightText = TColor(0xFF00000Eu);
inline constexpr TColor clBtnFace = TColor(0xFF00000Fu);
inline constexpr TColor clBtnShadow = TColor(0xFF000010u);
inline constexpr TColor clGrayText = TColor(0xFF000011u);
inline constexpr TColor clBtnText = TColor(0xFF000012u);
inline constexpr TColor clBtnHighlight = TColor(0xFF000014u);

// Fixed colours.
inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clMaroon = 0x000080;
inline constexpr TColor clGreen = 0x008000;
inline constexpr TColor clOlive = 0x008080;
inline constexpr TColor clNavy = 0x800000;
inline constexpr TColor clPurple = 0x800080;
inline constexpr TColor clTeal = 0x808000;
inline constexpr TColor clGray = 0x808080;
inline constexpr TColor clSilver = 0xC0C0C0;
inline constexpr TColor clRed = 0x0000FF;
inline constexpr TColor clLime = 0x00FF00;
inline constexpr TColor clYellow = 0x00FFFF;
inline constexpr TColor clBlue = 0xFF0000;
inline constexpr TColor clFuchsia = 0xFF00FF;
inline constexpr TColor clAqua = 0xFFFF00;
inline constexpr TColor clWhite = 0xFFFFFF;

// Resolves a system colour from the application palette; an RGB colour is
// returned as it is (high byte cleared).
TColor ColorToRGB(TColor color);

// The resolved colour as a QColor.
QColor ToQColor(TColor color);
// An opaque QColor as a TColor.
TColor FromQColor(const QColor &color);
