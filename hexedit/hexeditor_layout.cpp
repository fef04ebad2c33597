// Grid geometry: which column and row shows what, the sizes of columns and
// rows from the font, the gutter width, the mapping between byte positions and
// cells, and the automatic choice of bytes per row.
//
// Columns: 0 gutter, 1 spacer, 2..2N+1 hex digits (two per byte), 2N+2
// separator, then the character columns. Rows: 0 ruler, 1 spacer, data from
// row 2. Everything here costs O(columns), never O(rows) or O(bytes).
#include "hexeditor.h"

#include "flagguard.h"

#include <algorithm>
#include <climits>

namespace {

// Rows and positions are ints; a document near 2 GiB at one byte per row
// would need more rows than an int holds, so counts are clamped.
int ClampToInt(std::int64_t value)
{
    return int(std::clamp<std::int64_t>(value, INT_MIN, INT_MAX));
}

} // namespace

// ---- Layout settings ------------------------------------------------------------------

void TCustomHexEditor::SetBytesPerRow(int value)
{
    // While AutoBytesPerRow is on, only the automatic choice sets the value.
    if (FAutoBytesPerRow && !FInAutoBytesPerRow)
        return;
    if (value < 1 || value > 256 || (FUnicodeChars && value % 2 != 0))
        throw EHexEditor(QStringLiteral("Invalid bytes per line argument"));
    if (value == FBytesPerRow)
        return;
    if (FOffsetFormat.Flags & ffRowUnit)
        FOffsetFormat.UnitBytes = Byte(value);

    const int selAnchor = FSelAnchor, selFirst = FSelFirst, selLast = FSelLast;

    // The cursor keeps its byte, its field and its digit.
    int pos = TrackPosAtCursor(Col(), Row());
    const bool inCharField = FInCharField;
    const bool onSecondDigit = GetCursorAtPos(pos, inCharField).X != Col();

    FBytesPerRow = value;
    FDigitCols = 2 * value;
    FLastDigitCol = 2 * value + 1;
    UpdateRulerTexts();
    AdjustGridSize();

    const int size = DataSize();
    if (pos >= size)
        pos = size - 1;
    TGridCoord cell = GetCursorAtPos(pos, inCharField);
    if (onSecondDigit)
        ++cell.X;
    MoveColRow(cell.X, cell.Y, true, true);

    const auto clampBound = [size](int bound) { return std::clamp(bound, -1, size - 1); };
    SetSelectionBounds(clampBound(selAnchor), clampBound(selFirst), clampBound(selLast));
}

void TCustomHexEditor::SetBytesPerColumn(int value)
{
    // Checked before it is doubled: no value may overflow.
    if (value < 1 || value > 256 || (FUnicodeChars && value % 2 != 0))
        throw EHexEditor(QStringLiteral("Invalid bytes per column argument"));
    if (2 * value == FColumnDigits)
        return;
    if (FOffsetFormat.Flags & ffColumnUnit)
        FOffsetFormat.UnitBytes = Byte(value);
    FColumnDigits = 2 * value;
    AdjustMetrics();
    UpdateRulerTexts();
    Invalidate();
}

void TCustomHexEditor::SetBytesPerBlock(int value)
{
    // Below 2 means no blocks. The layout doubles the value, so it is
    // checked first; a block longer than the longest row never shows.
    if (value > 256)
        throw EHexEditor(QStringLiteral("Invalid bytes per block argument"));
    if (value == FBytesPerBlock)
        return;
    FBytesPerBlock = value;
    AdjustMetrics();
}

void TCustomHexEditor::SetSeparateBlocksInCharField(bool value)
{
    if (value == FSeparateBlocksInCharField)
        return;
    FSeparateBlocksInCharField = value;
    if (FBytesPerBlock > 1)
        AdjustMetrics();
}

void TCustomHexEditor::SetShowRuler(bool value)
{
    // Stored settings apply the value even when it equals the initial one.
    if (value == FShowRuler && !Loading())
        return;
    FShowRuler = value;
    AdjustMetrics();
}

void TCustomHexEditor::SetGutterWidth(int value)
{
    if (value == FGutterWidth)
        return;
    FGutterWidth = value;
    UpdateGutterWidth();
    Invalidate();
}

void TCustomHexEditor::SetAutoBytesPerRow(bool value)
{
    if (value == FAutoBytesPerRow)
        return;
    FAutoBytesPerRow = value;
    if (value)
        CalcAutoBytesPerRow();
}

// ---- Position mapping ------------------------------------------------------------------

int TCustomHexEditor::GetPosAtCursor(int ACol, int ARow) const
{
    const std::int64_t n = FBytesPerRow;
    const std::int64_t col = ACol;
    std::int64_t pos;
    if (col > 2 * n + 2) {
        pos = col - (2 * n + 3);
        if (FUnicodeChars)
            pos *= 2;
    } else {
        pos = (col - 2) / 2; // truncates toward zero: column 1 gives 0, column 0 gives -1
    }
    pos += (std::int64_t(ARow) - 2) * n;
    return ClampToInt(std::max<std::int64_t>(pos, 0));
}

int TCustomHexEditor::TrackPosAtCursor(int ACol, int ARow)
{
    FInCharField = ACol > 2 * FBytesPerRow + 2;
    return GetPosAtCursor(ACol, ARow);
}

TGridCoord TCustomHexEditor::GetCursorAtPos(int pos, bool inCharField) const
{
    if (pos < 0)
        return {2, 2};
    const int n = FBytesPerRow;
    const int k = pos % n;
    TGridCoord cell;
    cell.Y = ClampToInt(std::int64_t(pos / n) + 2);
    if (!inCharField)
        cell.X = 2 * k + 2;
    else
        cell.X = (FUnicodeChars ? k / 2 : k) + 2 * n + 3;
    return cell;
}

int TCustomHexEditor::GetOtherFieldCol(int ACol) const
{
    const int n = FBytesPerRow;
    if (ACol <= 2 * n + 2)
        return (ACol - 2) / (FUnicodeChars ? 4 : 2) + 2 * n + 3;
    return (FUnicodeChars ? 4 : 2) * (ACol - 2 * n - 3) + 2;
}

int TCustomHexEditor::TrackOtherFieldCol(int ACol)
{
    FInCharField = ACol > 2 * FBytesPerRow + 2;
    return GetOtherFieldCol(ACol);
}

bool TCustomHexEditor::CursorInCharField()
{
    if (DataSize() <= 0)
        return false;
    TrackPosAtCursor(Col(), Row());
    return FInCharField;
}

// ---- Grid size and metrics ---------------------------------------------------------------

int TCustomHexEditor::CalcColCount() const
{
    const int n = FBytesPerRow;
    return FUnicodeChars ? 2 * n + n / 2 + 3 : 3 * n + 3;
}

void TCustomHexEditor::AdjustGridSize()
{
    const int size = DataSize();
    if (size < FModifiedBytes.Size())
        FModifiedBytes.SetSize(size);

    std::int64_t rows = 3; // empty data: one empty data row
    if (size > 0) {
        const int n = FBytesPerRow;
        rows = (std::int64_t(size) + n - 1) / n + 2;
        // The append position behind the last byte starts a row of its own.
        if (size % n == 0 && InsertMode())
            ++rows;
    }
    SetRowCount(ClampToInt(rows));
    SetColCount(CalcColCount());
    SetFixedCols(2);
    SetFixedRows(2);
    AdjustMetrics();
}

void TCustomHexEditor::AdjustMetrics()
{
    Canvas()->Font.Assign(font(), FontColor());
    FCharWidth = Canvas()->TextWidth(QStringLiteral("w"));
    UpdateGutterWidth();
    SetColWidth(1, 6);

    const int n = FBytesPerRow;
    const int lastDigitCol = 2 * n + 1;
    for (int x = 2; x <= lastDigitCol; ++x)
        SetColWidth(x, DigitColumnWidth(x, x == lastDigitCol));
    SetColWidth(2 * n + 2, FCharWidth);
    const int charCols = ColCount() - (2 * n + 3);
    for (int j = 0; j < charCols; ++j)
        SetColWidth(2 * n + 3 + j, CharColumnWidth(j));
    SetColWidth(ColCount() - 1, 2 * FCharWidth + 1);

    FCharHeight = Canvas()->TextHeight(QStringLiteral("yY")) + 2;
    SetDefaultRowHeight(FCharHeight);
    SetRowHeights(1, 0);
    SetRowHeights(0, FShowRuler ? DefaultRowHeight() + 3 : 0);
    UpdateCaretPos();
}

void TCustomHexEditor::SetColWidth(int ACol, int AWidth)
{
    // Re-laying out the same widths (every time the data grows or shrinks)
    // then costs nothing per column.
    if (ColWidths(ACol) == AWidth)
        return;
    SetColWidths(ACol, AWidth);
    UpdateCaretPos();
}

// Width of a hex-digit column. index is the value the group and block rules
// test: the column index in the layout, the digit index in RowWidthFor. Each
// group of BytesPerColumn bytes (and each block) ends with a wider column.
int TCustomHexEditor::DigitColumnWidth(int digitIndex, bool last) const
{
    const int cw = FCharWidth;
    if (last)
        return 2 * cw;
    int width = cw;
    if (digitIndex % FColumnDigits == 1)
        width += cw;
    if (FBytesPerBlock > 1 && digitIndex % (2 * FBytesPerBlock) == 1)
        width += cw;
    return width;
}

// Width of character column j: the last character of each ruler unit and of
// each block is wider.
int TCustomHexEditor::CharColumnWidth(int j) const
{
    const int cw = FCharWidth;
    const int unit = FUsedRulerBytesPerUnit;
    int width = cw + 1;
    if (!FUnicodeChars && unit > 1 && j % unit == unit - 1)
        width = (3 * cw) / 2 + 1;
    if (FBytesPerBlock > 1 && FSeparateBlocksInCharField) {
        const int block = FUnicodeChars ? FBytesPerBlock / 2 : FBytesPerBlock;
        if (j % block == block - 1)
            width += cw;
    }
    return width;
}

void TCustomHexEditor::UpdateGutterWidth()
{
    // The offset of the last row's first byte has the longest text.
    const std::int64_t lastRowStart = std::max<std::int64_t>(std::int64_t(RowCount() - 3) * FBytesPerRow, 0);
    const auto largest = std::uint32_t(std::min<std::int64_t>(lastRowStart, UINT32_MAX));
    if (!(OnGetOffsetText && !FInOffsetTextEvent))
        FitAutoWidth(FOffsetFormat, largest);
    FGutterChars = int(GetOffsetString(largest).size()) + 1;
    SetColWidth(0, FGutterWidth == -1 ? FGutterChars * FCharWidth + 21 : FGutterWidth);
}

// ---- Automatic bytes per row ---------------------------------------------------------------

int TCustomHexEditor::RowWidthFor(int bytes) const
{
    int width = 0;
    for (int i = 0; i <= 2 * bytes; ++i) // the last step stands for the separator
        width += DigitColumnWidth(i, i == 2 * bytes - 1);
    const int charCols = FUnicodeChars ? bytes / 2 : bytes;
    for (int j = 0; j < charCols; ++j)
        width += CharColumnWidth(j);
    return width;
}

void TCustomHexEditor::CalcAutoBytesPerRow()
{
    TFlagGuard guard(FInAutoBytesPerRow);
    try {
        const int available = viewport()->width() - ColWidths(0) - ColWidths(1) - 8;
        // The largest even count whose next even successor no longer fits.
        for (int bytes = 2; bytes < 256; bytes += 2) {
            if (available < RowWidthFor(bytes + 2)) {
                SetBytesPerRow(bytes);
                return;
            }
        }
        SetBytesPerRow(256);
    } catch (const std::exception &) {
        // The previous value stays in force.
    }
}

// ---- Platform hooks --------------------------------------------------------------------------

void TCustomHexEditor::Resize()
{
    if (FAutoBytesPerRow)
        CalcAutoBytesPerRow();
    PostMessage(this, HEX_CARETUPDATE, 7, 7);
    TCustomGrid::Resize();
}

void TCustomHexEditor::FontChanged()
{
    TCustomGrid::FontChanged();
    // Before the first layout there are no widths to recompute; the first
    // AdjustGridSize takes the font as it then is.
    if (FCharWidth < 0)
        return;
    AdjustMetrics();
    if (Focused())
        UpdateCaretShape();
}
