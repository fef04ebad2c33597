/*
 * Holds the editor's colours. Each setter stores a value only when it differs, then asks the
 * owning editor, if there is one, to repaint. Setting an unchanged colour therefore does nothing,
 * and the background is also handed to the editor through SetColor.
 */
#include "hexcolors.h"

#include "hexeditor.h"

THexColors::THexColors(TCustomHexEditor *parent) : FParent(parent) {}

void THexColors::Store(TColor &field, TColor value)
{
    if (field == value)
        return;
    field = value;
    if (FParent)
        FParent->Invalidate();
}

// Expands to one setter per colour field, F##Name, all of which go through Store.
#define HEX_COLOR_SETTER(Name) \
    void THexColors::Set##Name(TColor value) { Store(F##Name, value); }
HEX_COLOR_SETTER(ChangedBackground)
HEX_COLOR_SETTER(ChangedText)
HEX_COLOR_SETTER(CursorFrame)
HEX_COLOR_SETTER(Offset)
HEX_COLOR_SETTER(OddColumn)
HEX_COLOR_SETTER(EvenColumn)
HEX_COLOR_SETTER(CurrentOffsetBackground)
HEX_COLOR_SETTER(OffsetBackground)
HEX_COLOR_SETTER(CurrentOffset)
HEX_COLOR_SETTER(Grid)
HEX_COLOR_SETTER(NonFocusCursorFrame)
HEX_COLOR_SETTER(ActiveFieldBackground)
#undef HEX_COLOR_SETTER

void THexColors::SetBackground(TColor value)
{
    if (FBackground == value)
        return;
    FBackground = value;
    if (FParent) {
        FParent->SetColor(value);
        FParent->Invalidate();
    }
}

// Copies through the setters, so each changed colour repaints the editor and the background
// reaches SetColor; a null source changes nothing.
void THexColors::Assign(const THexColors *source)
{
    if (!source)
        return;
    SetBackground(source->Background());
    SetChangedText(source->ChangedText());
    SetCursorFrame(source->CursorFrame());
    SetNonFocusCursorFrame(source->NonFocusCursorFrame());
    SetOffset(source->Offset());
    SetOddColumn(source->OddColumn());
    SetEvenColumn(source->EvenColumn());
    SetChangedBackground(source->ChangedBackground());
    SetCurrentOffsetBackground(source->CurrentOffsetBackground());
    SetCurrentOffset(source->CurrentOffset());
    SetOffsetBackground(source->OffsetBackground());
    SetActiveFieldBackground(source->ActiveFieldBackground());
    SetGrid(source->Grid());
}
