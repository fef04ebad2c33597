// The thirteen colours of the hex editor control.
#pragma once

#include "colors.h"

#include <QObject>

class TCustomHexEditor;

// Holds the thirteen colours the editor draws with. The editor owns one set, created with itself
// as parent, and reads Background() for its own colour at construction.
class THexColors {
public:
    explicit THexColors(TCustomHexEditor *parent = nullptr);

    // Copies the colours of another colour set through the setters; any other
    // source (nullptr) is ignored.
    void Assign(const THexColors *source);

// Expands to an inline getter that returns the field named F plus the colour name, and declares a
// Set-prefixed setter defined outside this header. A colour added to the list needs a matching
// field below.
#define HEX_COLOR(Name)                         \
    TColor Name() const { return F##Name; }     \
    void Set##Name(TColor value);
    HEX_COLOR(Background)
    HEX_COLOR(ChangedBackground)
    HEX_COLOR(ChangedText)
    HEX_COLOR(CursorFrame)
    HEX_COLOR(Offset)
    HEX_COLOR(OddColumn)
    HEX_COLOR(EvenColumn)
    HEX_COLOR(CurrentOffsetBackground)
    HEX_COLOR(OffsetBackground)
    HEX_COLOR(CurrentOffset)
    HEX_COLOR(Grid)
    HEX_COLOR(NonFocusCursorFrame)
    HEX_COLOR(ActiveFieldBackground)
#undef HEX_COLOR

private:
    void Store(TColor &field, TColor value);

    TCustomHexEditor *FParent;
    // A new set starts with these values.
    TColor FBackground = clWindow;
    TColor FChangedBackground = 0x00A8FFFF;
    TColor FChangedText = clMaroon;
    TColor FCursorFrame = clNavy;
    TColor FOffset = clBlack;
    TColor FOddColumn = clBlue;
    TColor FEvenColumn = clNavy;
    TColor FCurrentOffsetBackground = clBtnShadow;
    TColor FOffsetBackground = clBtnFace;
    TColor FCurrentOffset = clBtnHighlight;
    TColor FGrid = clBtnFace;
    TColor FNonFocusCursorFrame = clAqua;
    TColor FActiveFieldBackground = clWindow;
};
