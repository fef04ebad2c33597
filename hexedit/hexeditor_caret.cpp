// The caret and the focus: the caret exists only while the control has the
// focus, takes its shape from CaretKind, the insert mode and ReadOnlyView,
// and follows the current cell.
#include "hexeditor.h"

#include <QImage>
#include <QPainter>
#include <algorithm>

namespace {

// Where the caret inverts the cell: the white part of its mask.
QRect CaretInvertRect(THexCaretKind kind, bool readOnlyView, bool insertMode, int width, int height)
{
    if (kind == ckAuto)
        kind = readOnlyView ? ckBottom : insertMode ? ckLeft : ckFull;
    switch (kind) {
    case ckLeft: return QRect(0, 0, 2, height);
    case ckBottom: return QRect(0, height - 2, width, 2);
    default: return QRect(0, 0, width, height);
    }
}

} // namespace

// ---- Caret ------------------------------------------------------------------------------

void TCustomHexEditor::PlaceCaret(int x, int y, int ACol)
{
    if (!Focused())
        return;
    if (ACol != -1) {
        const bool inCharField = ACol > 2 * FBytesPerRow + 2;
        FInCharField = inCharField;
        if (inCharField != FCaretInCharField) {
            // The active field is painted differently.
            FCaretInCharField = inCharField;
            Invalidate();
        }
    }
    SetCaretPos(x, y);
}

void TCustomHexEditor::UpdateCaretPos()
{
    const TRect r = CellRect(Col(), Row());
    if (r.Left + r.Bottom == 0)
        PlaceCaret(-50, -50, -1);
    else
        PlaceCaret(r.Left, r.Top, Col());
}

void TCustomHexEditor::UpdateCaretShape()
{
    DestroyCaret();
    // One character wide, two pixels short of the row; black keeps the
    // pixels under it, white inverts them.
    const int width = std::max(1, FCharWidth);
    const int height = std::max(1, FCharHeight - 2);
    QImage mask(width, height, QImage::Format_RGB32);
    mask.fill(Qt::black);
    QPainter painter(&mask);
    painter.fillRect(CaretInvertRect(FCaretKind, FReadOnlyView, FInsertMode, width, height), Qt::white);
    painter.end();
    CreateCaret(mask);
    ShowCaret();
}

void TCustomHexEditor::SetCaretKind(THexCaretKind value)
{
    if (value == FCaretKind)
        return;
    FCaretKind = value;
    if (Focused()) {
        // The new shape shows when the caret is next placed.
        UpdateCaretShape();
        PlaceCaret(-50, -50, -1);
        Invalidate();
    }
}

// ---- Focus --------------------------------------------------------------------------------

void TCustomHexEditor::WMSetFocus()
{
    TCustomGrid::WMSetFocus();
    UpdateCaretShape();
    UpdateCaretPos();
    Invalidate();
}

void TCustomHexEditor::WMKillFocus()
{
    TCustomGrid::WMKillFocus();
    HideCaret();
    DestroyCaret();
    FSelecting = false;
    Invalidate();
}

bool TCustomHexEditor::CanFocus() const
{
    // The control, its parents and its window must be visible and enabled.
    const QWidget *form = window();
    return isVisible() && isEnabled() && form->isVisible() && form->isEnabled();
}

void TCustomHexEditor::SetHideSelection(bool value)
{
    if (value == FHideSelection)
        return;
    FHideSelection = value;
    // Only an unfocused selection looks different.
    if (!Focused() && SelCount() > 0)
        Invalidate();
}

void TCustomHexEditor::SetGraySelectionIfNotFocused(bool value)
{
    if (value == FGraySelectionIfNotFocused)
        return;
    FGraySelectionIfNotFocused = value;
    if (!Focused() && SelCount() > 0 && !FHideSelection)
        Invalidate();
}
