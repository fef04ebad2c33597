// Painting: the gutter with offsets and bookmark icons, the ruler, the hex
// and character fields cell by cell, cursor frames, grid lines and edges.
//
// Every visible cell is drawn in four passes (corner, ruler, gutter, data)
// through one cell loop; each drawn cell except the spacer column, the field
// separator and the cells past the data raises OnDrawCell after its colours
// are set on the canvas, so a handler can recolour or replace it. Only the
// visible cells are visited: the cost depends on the view, not the document.
#include "hexeditor.h"

#include <algorithm>

// What a paint samples once and every cell reads.
struct TCustomHexEditor::TPaintState {
    bool Focused = false;
    int DataSize = 0;
    int LastCol = 0;
    int LastHexCol = 0;
    int Separator = 0;
    int OtherFieldCol = 0; // the cursor's column in the field it is not in
    int DataLeft = 0;      // where the scrolling columns start
    bool ShowSelection = false;
    bool GraySelection = false;
};

namespace {

const unsigned kCellTextOptions = ETO_CLIPPED | ETO_OPAQUE;

} // namespace

// ---- Colour helpers ---------------------------------------------------------------------

TColor TCustomHexEditor::InvertColor(TColor color)
{
    return ColorToRGB(color) ^ 0xFFFFFF;
}

TColor TCustomHexEditor::GrayColor(TColor color)
{
    const TColor rgb = ColorToRGB(color);
    const int r = rgb & 0xFF;
    const int g = (rgb >> 8) & 0xFF;
    const int b = (rgb >> 16) & 0xFF;
    // Luminance weights that sum to 256.
    const int y = (74 * r + 146 * g + 36 * b) / 256;
    return RGB(y, y, y);
}

// ---- The paint ----------------------------------------------------------------------------

void TCustomHexEditor::Paint()
{
    // A right-to-left layout direction is not mirrored: the grid is always
    // laid out left to right.
    TGridDrawInfo info;
    CalcDrawInfo(info);

    TPaintState state;
    state.Focused = Focused();
    state.DataSize = DataSize();
    state.LastCol = ColCount() - 1;
    state.LastHexCol = FLastDigitCol;
    state.Separator = 2 * FBytesPerRow + 2;
    state.OtherFieldCol = GetOtherFieldCol(Col());
    state.DataLeft = info.Horz.FixedBoundary;
    state.ShowSelection = FSelAnchor != -1 && (!FHideSelection || state.Focused);
    state.GraySelection = FGraySelectionIfNotFocused && !state.Focused;

    const TGridAxisDrawInfo &h = info.Horz;
    const TGridAxisDrawInfo &v = info.Vert;
    if (FShowRuler) {
        DrawCells(0, 0, 0, 0, h.FixedBoundary, v.FixedBoundary, TPaintPass::Corner, state);
        DrawCells(LeftCol(), 0, h.FixedBoundary, 0, h.GridBoundary, v.FixedBoundary, TPaintPass::Ruler, state);
    }
    DrawCells(0, TopRow(), 0, v.FixedBoundary, h.FixedBoundary, v.GridBoundary, TPaintPass::Gutter, state);
    DrawCells(LeftCol(), TopRow(), h.FixedBoundary, v.FixedBoundary, h.GridBoundary, v.GridBoundary,
              TPaintPass::Data, state);
    DrawEmptySpaceAndEdges(info);
}

void TCustomHexEditor::DrawCells(int ACol, int ARow, int StartX, int StartY, int StopX, int StopY,
                                 TPaintPass pass, const TPaintState &state)
{
    const int rowCount = RowCount();
    for (int row = ARow, y = StartY; y < StopY && row < rowCount; ++row) {
        const int bottom = y + RowHeights(row);
        for (int col = ACol, x = StartX; x < StopX && col <= state.LastCol; ++col) {
            const int right = x + ColWidths(col);
            if (right == x)
                continue;
            DrawPassCell(pass, col, row, TRect{x, y, right, bottom}, state);
            x = right;
        }
        y = bottom;
    }
}

void TCustomHexEditor::DrawPassCell(TPaintPass pass, int ACol, int ARow, const TRect &rect,
                                    const TPaintState &state)
{
    const TColor gridColor = FColors->Grid();
    switch (pass) {
    case TPaintPass::Corner:
        DrawFixedCell(ACol, ARow, rect, FColors->OffsetBackground(), FColors->OffsetBackground(), FColors->Offset(),
                      QString());
        return;
    case TPaintPass::Ruler:
        DrawRulerCell(ACol, rect);
        return;
    case TPaintPass::Gutter:
        if (ACol == 0)
            DrawGutterCell(ARow, rect);
        else if (FDrawGridLines)
            DrawLine(gridColor, rect.Left, rect.Bottom - 1, rect.Right, rect.Bottom - 1);
        return;
    case TPaintPass::Data:
        if (ACol != state.Separator)
            DrawDataCell(ACol, ARow, rect, state);
        else if (FDrawGridLines)
            DrawLine(gridColor, rect.Left, rect.Top, rect.Left, rect.Bottom - 1);
        if (FDrawGridLines)
            DrawLine(gridColor, rect.Left, rect.Bottom - 1, rect.Right, rect.Bottom - 1);
        return;
    }
}

// ---- Fixed cells ----------------------------------------------------------------------------

// Puts a cell's colours on the canvas (the text background after fetching the
// handle, so that it wins over the brush) and returns its character rectangle.
TRect TCustomHexEditor::SelectCellColors(const TRect &rect, TColor fill, TColor textBackground, TColor textColor)
{
    TCanvas *canvas = Canvas();
    canvas->Brush.SetColor(fill);
    canvas->Font.SetColor(textColor);
    canvas->Handle()->SetBkColor(ColorToRGB(textBackground));
    return TRect{rect.Left, rect.Top, rect.Left + FCharWidth, rect.Bottom};
}

void TCustomHexEditor::DrawFixedCell(int ACol, int ARow, const TRect &rect, TColor fill, TColor textBackground,
                                     TColor textColor, QString text)
{
    TCanvas *canvas = Canvas();
    const TRect charRect = SelectCellColors(rect, fill, textBackground, textColor);
    bool defaultDraw = true;
    if (OnDrawCell)
        OnDrawCell(this, canvas, ACol, ARow, text, ACol == 0 ? rect : charRect, defaultDraw);
    if (!defaultDraw)
        return;
    canvas->FillRect(rect);
    if (ACol == 0) {
        // The offset text is right-aligned with a 4-pixel margin.
        QSize extent;
        canvas->GetTextExtentPoint32W(text, extent);
        canvas->Handle()->ExtTextOutW(rect.Right - extent.width() - 4, rect.Top, kCellTextOptions, rect, text);
    } else {
        canvas->Handle()->ExtTextOutW(rect.Left, rect.Top, kCellTextOptions, charRect, text);
    }
}

void TCustomHexEditor::DrawRulerCell(int ACol, const TRect &rect)
{
    // Only the cursor's column is highlighted, in its character rectangle.
    const bool current = ACol == Col();
    DrawFixedCell(ACol, 0, rect, FColors->OffsetBackground(),
                  current ? FColors->CurrentOffsetBackground() : FColors->OffsetBackground(),
                  current ? FColors->CurrentOffset() : FColors->Offset(), RulerCellText(ACol));
}

void TCustomHexEditor::DrawGutterCell(int ARow, const TRect &rect)
{
    const bool current = ARow == Row();
    const TColor background = current ? FColors->CurrentOffsetBackground() : FColors->OffsetBackground();
    const unsigned rowStart = unsigned(ARow - 2) * unsigned(FBytesPerRow);
    DrawFixedCell(0, ARow, rect, background, background, current ? FColors->CurrentOffset() : FColors->Offset(),
                  GetOffsetString(rowStart));
    DrawBookmarkIcons(ARow, rect);
}

void TCustomHexEditor::DrawBookmarkIcons(int ARow, const TRect &rect)
{
    // A higher index is drawn over a lower one in the same row.
    for (std::size_t i = 0; i < FBookmarks.size(); ++i) {
        const TBookmark &mark = FBookmarks[i];
        if (mark.Position < 0 || mark.Position / FBytesPerRow != ARow - 2)
            continue;
        const std::size_t icon = i + (mark.InCharField ? 10 : 0);
        if (icon < FBookmarkImages.size())
            Canvas()->Draw(rect.Left + 3, rect.Top + (rect.Height() - 10) / 2, FBookmarkImages[icon]);
    }
}

// ---- Data cells -----------------------------------------------------------------------------

char16_t TCustomHexEditor::CellCharacter(int ACol, int pos, bool charCell, int dataSize) const
{
    if (!charCell) {
        const Byte value = Data(pos);
        const bool highNibble = (ACol - 2) % 2 == FSwapNibbles;
        return FHexDigits.at(highNibble ? value >> 4 : value & 0x0F).unicode();
    }
    if (!FUnicodeChars)
        return TranslateToChar(Data(pos));
    // One 16-bit unit, least significant byte first; a lone last byte is
    // paired with zero.
    Byte pair[2] = {0, 0};
    ReadBuffer(pair, pos, std::min(2, dataSize - pos));
    char16_t unit = char16_t(pair[0] | (pair[1] << 8));
    if (FUnicodeBigEndian)
        unit = char16_t((unit >> 8) | (unit << 8));
    if (IsMaskedChar(unit))
        unit = char16_t(Byte(FMaskChar));
    return unit;
}

void TCustomHexEditor::DrawDataCell(int ACol, int ARow, const TRect &rect, const TPaintState &state)
{
    const bool charCell = ACol > state.Separator;
    const bool active = charCell == FCaretInCharField;
    const int pos = GetPosAtCursor(ACol, ARow);
    if (pos < state.DataSize) {
        // Fill of the whole cell, background of the character rectangle and
        // text colour; the gap at the end of a field keeps the plain fill.
        TColor fill = (active && ACol < state.LastCol && ACol != state.LastHexCol) ? FColors->ActiveFieldBackground()
                                                                                   : FColors->Background();
        TColor textBackground;
        TColor textColor;
        if (HasChanged(pos) || (charCell && FUnicodeChars && HasChanged(pos + 1))) {
            textColor = FColors->ChangedText();
            textBackground = FColors->ChangedBackground();
        } else {
            textBackground = active ? FColors->ActiveFieldBackground() : FColors->Background();
            if (charCell)
                textColor = FontColor();
            else
                textColor = ((ACol - 2) / FColumnDigits) % 2 == 0 ? FColors->OddColumn() : FColors->EvenColumn();
        }
        if (state.ShowSelection && pos >= FSelFirst && pos <= FSelLast) {
            // The gap after the last selected byte and at a field's end
            // keeps the plain fill.
            if (ACol != state.LastCol && ACol != state.LastHexCol && pos != FSelLast)
                fill = InvertColor(fill);
            textBackground = InvertColor(textBackground);
            textColor = InvertColor(textColor);
            if (state.GraySelection) {
                textBackground = GrayColor(textBackground);
                textColor = GrayColor(textColor);
            }
        }
        DrawDataCellContents(ACol, ARow, rect, fill, textBackground, textColor,
                             CellCharacter(ACol, pos, charCell, state.DataSize));
    }
    DrawCursorFrame(ACol, ARow, rect, charCell, state);
    if (FDrawGridLines && ACol == state.LastCol)
        DrawLine(FColors->Grid(), rect.Right - 1, rect.Top, rect.Right - 1, rect.Bottom - 1);
}

void TCustomHexEditor::DrawDataCellContents(int ACol, int ARow, const TRect &rect, TColor fill,
                                            TColor textBackground, TColor textColor, char16_t character)
{
    TCanvas *canvas = Canvas();
    const TRect charRect = SelectCellColors(rect, fill, textBackground, textColor);
    bool defaultDraw = true;
    if (OnDrawCell) {
        QString text(QChar{character});
        OnDrawCell(this, canvas, ACol, ARow, text, charRect, defaultDraw);
        character = text.isEmpty() ? u'\0' : text.at(0).unicode();
    }
    if (!defaultDraw)
        return;
    canvas->FillRect(rect);
    const QString glyph(QChar{character});
    const int fontSize = canvas->Font.Size();
    if (FUnicodeChars) {
        // A glyph wider than the cell is drawn at a smaller size.
        QSize extent;
        for (int size = fontSize; size >= 2 && canvas->GetTextExtentPoint32W(glyph, extent)
                                  && extent.width() > FCharWidth;) {
            canvas->Font.SetSize(--size);
        }
    }
    canvas->Handle()->ExtTextOutW(rect.Left, rect.Top, kCellTextOptions, charRect, glyph);
    if (FUnicodeChars && canvas->Font.Size() != fontSize)
        canvas->Font.SetSize(fontSize);
}

void TCustomHexEditor::DrawCursorFrame(int ACol, int ARow, const TRect &rect, bool charCell,
                                       const TPaintState &state)
{
    int left = rect.Left;
    TColor color;
    if (state.Focused) {
        // The cursor's byte in the field that does not hold the cursor.
        if (ARow != Row())
            return;
        if (charCell) {
            if (state.OtherFieldCol != ACol)
                return;
        } else {
            // The frame spans every nibble of the character: it starts at
            // the first one, or at the data area's edge when that one is
            // scrolled out of view.
            const int firstNibble = ACol - (FUnicodeChars ? 3 : 1);
            if (state.OtherFieldCol != firstNibble)
                return;
            const TRect first = CellRect(firstNibble, ARow);
            left = first.IsEmpty() ? state.DataLeft : first.Left;
        }
        color = FColors->CursorFrame();
    } else if (FShowPositionIfNotFocused && ACol == Col() && ARow == Row()) {
        color = FColors->NonFocusCursorFrame();
    } else {
        return;
    }
    const TRect frame{left, rect.Top, rect.Left + FCharWidth, rect.Bottom - 1};
    TCanvas *canvas = Canvas();
    if (FFocusFrame) {
        canvas->DrawFocusRect(frame);
        return;
    }
    canvas->Pen.SetColor(color);
    canvas->Brush.SetStyle(bsClear);
    canvas->Rectangle(frame);
}

// ---- Lines and empty space --------------------------------------------------------------------

void TCustomHexEditor::DrawLine(TColor color, int x1, int y1, int x2, int y2)
{
    TCanvas *canvas = Canvas();
    canvas->Pen.SetColor(color);
    canvas->MoveTo(x1, y1);
    canvas->LineTo(x2, y2);
}

void TCustomHexEditor::FillArea(TColor color, const TRect &rect)
{
    Canvas()->Brush.SetColor(color);
    Canvas()->FillRect(rect);
}

void TCustomHexEditor::DrawEmptySpaceAndEdges(const TGridDrawInfo &info)
{
    const TGridAxisDrawInfo &h = info.Horz;
    const TGridAxisDrawInfo &v = info.Vert;
    const int rulerHeight = RowHeights(0) + RowHeights(1);
    const int gutterWidth = ColWidths(0);
    if (h.GridBoundary < h.GridExtent) {
        FillArea(Color(), TRect{h.GridBoundary, 0, h.GridExtent, v.GridBoundary});
        FillArea(FColors->OffsetBackground(), TRect{h.GridBoundary, 0, h.GridExtent, rulerHeight});
    }
    if (v.GridBoundary < v.GridExtent) {
        FillArea(Color(), TRect{gutterWidth + 1, v.GridBoundary, h.GridExtent, v.GridExtent});
        FillArea(FColors->OffsetBackground(), TRect{0, v.GridBoundary, gutterWidth, v.GridExtent});
    }
    if (gutterWidth != 0) {
        if (FDrawGutter3D) {
            DrawLine(clBtnShadow, gutterWidth, rulerHeight, gutterWidth, v.GridExtent);
            DrawLine(clBtnHighlight, gutterWidth - 1, rulerHeight, gutterWidth - 1, v.GridExtent);
        } else if (FDrawGridLines) {
            DrawLine(FColors->Grid(), gutterWidth - 1, rulerHeight, gutterWidth - 1, v.GridExtent);
        }
    }
    if (FShowRuler) {
        if (FDrawGutter3D) {
            DrawLine(clBtnShadow, gutterWidth - 1, rulerHeight - 1, h.GridExtent, rulerHeight - 1);
            DrawLine(clBtnHighlight, gutterWidth - 1, rulerHeight - 2, h.GridExtent, rulerHeight - 2);
        } else if (FDrawGridLines) {
            DrawLine(FColors->Grid(), gutterWidth - 1, rulerHeight - 1, h.GridExtent, rulerHeight - 1);
        }
    }
}
