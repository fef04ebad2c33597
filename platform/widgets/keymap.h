// Key presses as the control sees them: a virtual-key code with the modifier
// state for its key-down hook, and the character a typed key gives.
#pragma once

#include "types.h"

#include <QString>
#include <Qt>

class QKeyEvent;

struct TKeyStroke {
    Word Key = 0;           // virtual-key code; 0 for a key without one
    TShiftState Shift = 0;  // ssShift, ssCtrl, ssAlt
    bool HasChar = false;   // whether the press types a character
    char16_t Char = 0;      // that character
    int DigitRow = -1;      // 0..9 for a key of the main keyboard's digit row
};

// Maps one key press. The digit row is recognised by its native scan code
// (10..19 on X for 1..9, 0, whatever the layout's symbols); when the scan
// code is 0 (synthesised events) by Key_0..Key_9 and the US shifted symbols
// ")!@#$%^&*(". Keypad keys are never digit-row keys.
TKeyStroke MapKeyStroke(int qtKey, Qt::KeyboardModifiers modifiers, quint32 nativeScanCode, const QString &text);
TKeyStroke MapKeyStroke(const QKeyEvent &event);

// The digit 0..9 of a digit-row key, or -1.
int DigitRowKey(int qtKey, Qt::KeyboardModifiers modifiers, quint32 nativeScanCode);

TShiftState ShiftStateOf(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons = Qt::NoButton);
