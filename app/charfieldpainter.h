// The marking as painted through the control's draw-cell hook: the cells
// of every marked unit in yellow on maroon, and in UTF-8 mode the character
// field showing characters: each one decoded in the cell of its first byte,
// a faint continuation mark in its other cells, a visible placeholder for
// white space, invisible and format characters, and U+FFFD for invalid
// bytes. Only the cells being painted are looked at.
#pragma once

#include "canvas.h"
#include "types.h"

#include <QString>

class TCustomHexEditor;
class TMarkingMode;

// The character shown for a code point in the character field: the code
// point itself, or a placeholder when it would show nothing.
char32_t CharFieldGlyph(char32_t codePoint);

// The continuation mark and the placeholders.
constexpr char32_t kContinuationMark = U'\u00B7';
constexpr char32_t kSpacePlaceholder = U'\u2423';
constexpr char32_t kInvisiblePlaceholder = U'\u25AF';
constexpr char32_t kInvalidGlyph = U'\uFFFD';

// Adjusts one cell: its colours, and its text or its whole drawing (then
// defaultDraw becomes false); arguments as the hook gets them.
void PaintMarkedCell(TCustomHexEditor &editor, const TMarkingMode &mode, TCanvas *canvas, int col, int row,
                     QString &text, TRect charRect, bool &defaultDraw);
