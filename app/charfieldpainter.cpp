#include "charfieldpainter.h"

#include "hexeditor.h"
#include "markingmode.h"

#include <unicode/uchar.h>

namespace {

// The continuation mark is drawn between the text colour and the
// background: present, but quieter than a character.
constexpr TColor kFaintOnWindow = RGB(0xA0, 0xA0, 0xA0);
constexpr TColor kFaintOnMarked = RGB(0xC0, 0xA0, 0x40);

bool IsCharCell(const TCustomHexEditor &editor, int col)
{
    // The hex digits take two columns per byte after the gutter and the
    // spacer; the separator column follows them.
    return col > 2 * editor.BytesPerRow() + 2;
}

bool ShowsNothing(char32_t codePoint)
{
    const UChar32 c = UChar32(codePoint);
    const int type = u_charType(c);
    return u_hasBinaryProperty(c, UCHAR_DEFAULT_IGNORABLE_CODE_POINT) || u_hasBinaryProperty(c, UCHAR_BIDI_CONTROL) ||
           type == U_FORMAT_CHAR || type == U_CONTROL_CHAR || type == U_UNASSIGNED || type == U_PRIVATE_USE_CHAR ||
           type == U_SURROGATE || u_hasBinaryProperty(c, UCHAR_NONCHARACTER_CODE_POINT);
}

// The text of the character cell at pos, inside a unit of UTF-8 mode. A
// run of mojibake shows its characters one by one.
char32_t CellGlyph(const TDocumentSpans &spans, const TMarkUnit &unit, std::size_t pos)
{
    if (unit.Value.Char.Mojibake) {
        const std::size_t start = Utf8UnitStart(spans, pos);
        return pos == start ? CharFieldGlyph(Utf8CharAt(spans, start).C) : kContinuationMark;
    }
    if (pos != unit.Start)
        return kContinuationMark;
    if (unit.Value.Char.Invalid != TInvalidUtf8::None)
        return kInvalidGlyph;
    return CharFieldGlyph(unit.Value.Char.CodePoint);
}

} // namespace

char32_t CharFieldGlyph(char32_t codePoint)
{
    if (codePoint > 0x7F && u_isUWhiteSpace(UChar32(codePoint)))
        return kSpacePlaceholder;
    if (ShowsNothing(codePoint))
        return kInvisiblePlaceholder;
    return codePoint;
}

void PaintMarkedCell(TCustomHexEditor &editor, const TMarkingMode &mode, TCanvas *canvas, int col, int row,
                     QString &text, TRect charRect, bool &defaultDraw)
{
    if (col <= 0 || row <= 0)
        return;
    const int pos = editor.GetPosAtCursor(col, row);
    if (pos < 0 || pos >= editor.DataSize())
        return;
    const TDocumentSpans spans = editor.DataSpans();
    const TMarkUnit unit = mode.UnitAt(spans, std::size_t(pos));
    if (unit.Marked) {
        canvas->Handle()->SetBkColor(ColorToRGB(clMaroon));
        canvas->Font.SetColor(clYellow);
    }
    // Bytes mode and ASCII characters keep the control's own character.
    if (mode.Encoding() != TEncoding::Utf8 || !IsCharCell(editor, col) || unit.Length == 0 ||
        (unit.Length == 1 && unit.Value.Char.Invalid == TInvalidUtf8::None))
        return;
    const char32_t glyph = CellGlyph(spans, unit, std::size_t(pos));
    if (glyph == kContinuationMark)
        canvas->Font.SetColor(unit.Marked ? kFaintOnMarked : kFaintOnWindow);
    const QString glyphText = QString::fromUcs4(&glyph, 1);
    if (glyphText.size() == 1) {
        text = glyphText;
        return;
    }
    // A character beyond the 16-bit range does not fit the hook's one
    // 16-bit unit: the cell is drawn here, as the control draws it.
    defaultDraw = false;
    canvas->FillRect(editor.CellRect(col, row));
    canvas->Handle()->ExtTextOutW(charRect.Left, charRect.Top, ETO_CLIPPED | ETO_OPAQUE, charRect, glyphText);
}
