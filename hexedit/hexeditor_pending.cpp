// TEMPORARY link placeholders for operations whose files are being written.
// Whoever implements an operation in its own file deletes its placeholder
// here; this file must be gone before the work is submitted.
#include "hexeditor.h"

// ---- hexeditor_cursor.cpp
int TCustomHexEditor::GetCursorPos() { return 0; }
int TCustomHexEditor::Seek(int, int) { return -1; }
int TCustomHexEditor::SelStart() { return 0; }
void TCustomHexEditor::SetSelStart(int) {}
int TCustomHexEditor::SelEnd() { return 0; }
void TCustomHexEditor::SetSelEnd(int) {}
int TCustomHexEditor::SelCount() const { return 0; }
void TCustomHexEditor::ResetSelection(bool) {}
void TCustomHexEditor::SelectionChanged() {}
bool TCustomHexEditor::IsSelected(int) const { return false; }
void TCustomHexEditor::SelectRange(int, int) {}
void TCustomHexEditor::NormalizeRange(int &, int &) const {}
void TCustomHexEditor::SetSelectionBounds(int, int, int) {}
void TCustomHexEditor::AlignToUnit(int &) const {}
void TCustomHexEditor::ClampToDataEnd(int &) const {}
bool TCustomHexEditor::SelectCell(int, int) { return true; }
bool TCustomHexEditor::CheckCellMove(int, int) { return true; }

// ---- hexeditor_caret.cpp / hexeditor_mouse.cpp
void TCustomHexEditor::SetCaretKind(THexCaretKind value) { FCaretKind = value; }
void TCustomHexEditor::SetHideSelection(bool) {}
void TCustomHexEditor::SetGraySelectionIfNotFocused(bool) {}
void TCustomHexEditor::PlaceCaret(int, int, int) {}
void TCustomHexEditor::UpdateCaretPos() {}
void TCustomHexEditor::UpdateCaretShape() {}
bool TCustomHexEditor::CanFocus() const { return true; }
void TCustomHexEditor::TopLeftChanged() {}
void TCustomHexEditor::MouseDown(TMouseButton, TShiftState, int, int) {}
void TCustomHexEditor::MouseMove(TShiftState, int, int) {}
void TCustomHexEditor::MouseUp(TMouseButton, TShiftState, int, int) {}
bool TCustomHexEditor::DoMouseWheelDown(TShiftState, QPoint) { return false; }
bool TCustomHexEditor::DoMouseWheelUp(TShiftState, QPoint) { return false; }
void TCustomHexEditor::WMSetFocus() {}
void TCustomHexEditor::WMKillFocus() {}
void TCustomHexEditor::WMTimer() {}
void TCustomHexEditor::WMScroll() {}
void TCustomHexEditor::AdjustMouseCoord(int &, int &, TGridCoord &) {}
bool TCustomHexEditor::MouseOverSelection() { return false; }
bool TCustomHexEditor::IsSelectedAt(int, int) { return false; }
bool TCustomHexEditor::InFixedArea(int, int) const { return false; }


