// The control's colours in a dark palette: the stored colours are made for
// a light window (teal digits, black offsets), which a dark one turns into
// grey on grey. With a dark palette the text colours are taken from it, or
// lightened until they stand out from their background by at least 4.5:1;
// the marked bytes' yellow on maroon paints its own background and stays.
#pragma once

#include <QColor>

class QPalette;
class THexColors;

// The WCAG contrast ratio of two colours (1 to 21).
double ContrastRatio(const QColor &a, const QColor &b);
// The colour, lightened or darkened until it has at least the ratio
// against the background.
QColor WithContrast(QColor color, const QColor &background, double ratio = 4.5);
// Whether the palette's text is light on dark.
bool IsDarkPalette(const QPalette &palette);
// The control's colours for the palette: the stored ones in a light
// palette, adjusted ones in a dark palette.
void FollowPalette(THexColors &colors, const THexColors &stored, const QPalette &palette);
