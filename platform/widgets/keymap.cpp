/*
 * Turns Qt key presses into TKeyStroke values. MapKeyStroke fills in the modifier state, then the
 * digit-row digit, then the virtual-key code, then the typed character. The steps are independent,
 * except that a digit-row key takes '0' + digit as its code. Virtual keys come from arithmetic for
 * keypad digits, letters and function keys, and from two lookup tables for the rest.
 */
#include "keymap.h"

#include <QKeyEvent>

namespace {

struct TKeyCode {
    int QtKey;
    Word Key;
};

// Keys whose virtual-key code does not follow from the Qt key itself
// (letters are their upper-case ASCII code, digits are handled by the digit
// row and the keypad).
constexpr TKeyCode KeyTable[] = {
    {Qt::Key_Backspace, VK_BACK},
    {Qt::Key_Tab, VK_TAB},
    {Qt::Key_Backtab, VK_TAB},
    {Qt::Key_Clear, VK_CLEAR},
    {Qt::Key_Return, VK_RETURN},
    {Qt::Key_Enter, VK_RETURN},
    {Qt::Key_Shift, VK_SHIFT},
    {Qt::Key_Control, VK_CONTROL},
    {Qt::Key_Alt, VK_MENU},
    {Qt::Key_Pause, VK_PAUSE},
    {Qt::Key_CapsLock, VK_CAPITAL},
    {Qt::Key_Escape, VK_ESCAPE},
    {Qt::Key_Space, VK_SPACE},
    {Qt::Key_PageUp, VK_PRIOR},
    {Qt::Key_PageDown, VK_NEXT},
    {Qt::Key_End, VK_END},
    {Qt::Key_Home, VK_HOME},
    {Qt::Key_Left, VK_LEFT},
    {Qt::Key_Up, VK_UP},
    {Qt::Key_Right, VK_RIGHT},
    {Qt::Key_Down, VK_DOWN},
    {Qt::Key_Print, VK_SNAPSHOT},
    {Qt::Key_Insert, VK_INSERT},
    {Qt::Key_Delete, VK_DELETE},
    {Qt::Key_Meta, VK_LWIN},
    {Qt::Key_Menu, VK_APPS},
    {Qt::Key_NumLock, VK_NUMLOCK},
    {Qt::Key_ScrollLock, VK_SCROLL},
    {Qt::Key_Semicolon, VK_OEM_1},
    {Qt::Key_Equal, VK_OEM_PLUS},
    {Qt::Key_Comma, VK_OEM_COMMA},
    {Qt::Key_Minus, VK_OEM_MINUS},
    {Qt::Key_Period, VK_OEM_PERIOD},
    {Qt::Key_Slash, VK_OEM_2},
    {Qt::Key_QuoteLeft, VK_OEM_3},
    {Qt::Key_BracketLeft, VK_OEM_4},
    {Qt::Key_Backslash, VK_OEM_5},
    {Qt::Key_BracketRight, VK_OEM_6},
    {Qt::Key_Apostrophe, VK_OEM_7},
};

// Keypad keys that differ from their main-keyboard twins.
constexpr TKeyCode KeypadTable[] = {
    {Qt::Key_Asterisk, VK_MULTIPLY},
    {Qt::Key_Plus, VK_ADD},
    {Qt::Key_Minus, VK_SUBTRACT},
    {Qt::Key_Period, VK_DECIMAL},
    {Qt::Key_Comma, VK_DECIMAL},
    {Qt::Key_Slash, VK_DIVIDE},
};

// The US layout's shifted digit row, indexed by digit.
constexpr char ShiftedDigitRow[] = ")!@#$%^&*(";

template <std::size_t N>
Word Lookup(const TKeyCode (&table)[N], int qtKey)
{
    for (const TKeyCode &entry : table)
        if (entry.QtKey == qtKey)
            return entry.Key;
    // 0 means no virtual-key code, as in TKeyStroke.Key.
    return 0;
}

Word VirtualKey(int qtKey, bool keypad)
{
    // Keypad digits and the keypad table are checked first, so keypad minus gives VK_SUBTRACT
    // instead of VK_OEM_MINUS.
    if (keypad && qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
        return Word(VK_NUMPAD0 + (qtKey - Qt::Key_0));
    if (keypad) {
        if (const Word key = Lookup(KeypadTable, qtKey))
            return key;
    }
    // Qt's letter keys have their upper-case ASCII values, and F1 to F24 are consecutive: F5 gives
    // VK_F1 + 4 = 116.
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z)
        return Word(qtKey);
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24)
        return Word(VK_F1 + (qtKey - Qt::Key_F1));
    return Lookup(KeyTable, qtKey);
}

// The modifier keys count as held while they are pressed themselves.
TShiftState ModifierKeyShift(int qtKey)
{
    switch (qtKey) {
    case Qt::Key_Shift: return ssShift;
    case Qt::Key_Control: return ssCtrl;
    case Qt::Key_Alt: return ssAlt;
    default: return 0;
    }
}

// The character a press types: Ctrl+letter gives 1..26, the editing keys
// their control codes, any other key its text unless Ctrl or Alt is held.
bool TypedChar(int qtKey, Qt::KeyboardModifiers modifiers, const QString &text, char16_t &ch)
{
    const bool ctrl = modifiers.testFlag(Qt::ControlModifier);
    const bool alt = modifiers.testFlag(Qt::AltModifier);
    // Ctrl+Alt is left out; Key_A gives 1 and Key_Z gives 26.
    if (ctrl && !alt && qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) {
        ch = char16_t(qtKey - Qt::Key_A + 1);
        return true;
    }
    // The editing keys give their codes whatever modifiers are held or text comes with them.
    // Delete and Insert give no character at all.
    switch (qtKey) {
    case Qt::Key_Backspace: ch = 8; return true;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: ch = 9; return true;
    case Qt::Key_Return:
    case Qt::Key_Enter: ch = 13; return true;
    case Qt::Key_Escape: ch = 27; return true;
    case Qt::Key_Delete:
    case Qt::Key_Insert: return false;
    default: break;
    }
    // Text starting with a control character is refused, so only the cases above produce codes
    // below 0x20. Only the first UTF-16 unit of text is used.
    if (ctrl || alt || text.isEmpty() || text.at(0).unicode() < 0x20)
        return false;
    ch = text.at(0).unicode();
    return true;
}

} // namespace

int DigitRowKey(int qtKey, Qt::KeyboardModifiers modifiers, quint32 nativeScanCode)
{
    if (modifiers.testFlag(Qt::KeypadModifier))
        return -1;
    // A nonzero scan code decides alone, even against a digit Qt key: 10 gives 1, 18 gives 9, and
    // 19 gives (19 - 9) % 10 = 0.
    if (nativeScanCode != 0)
        return nativeScanCode >= 10 && nativeScanCode <= 19 ? int(nativeScanCode - 9) % 10 : -1;
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
        return qtKey - Qt::Key_0;
    // Qt's keys for these symbols equal their ASCII codes, so '@' matches index 2.
    for (int digit = 0; digit < 10; ++digit)
        if (qtKey == ShiftedDigitRow[digit])
            return digit;
    return -1;
}

TShiftState ShiftStateOf(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons)
{
    TShiftState shift = 0;
    if (modifiers.testFlag(Qt::ShiftModifier))
        shift |= ssShift;
    if (modifiers.testFlag(Qt::ControlModifier))
        shift |= ssCtrl;
    if (modifiers.testFlag(Qt::AltModifier))
        shift |= ssAlt;
    if (buttons.testFlag(Qt::LeftButton))
        shift |= ssLeft;
    if (buttons.testFlag(Qt::RightButton))
        shift |= ssRight;
    if (buttons.testFlag(Qt::MiddleButton))
        shift |= ssMiddle;
    return shift;
}

TKeyStroke MapKeyStroke(int qtKey, Qt::KeyboardModifiers modifiers, quint32 nativeScanCode, const QString &text)
{
    TKeyStroke stroke;
    stroke.Shift = ShiftStateOf(modifiers) | ModifierKeyShift(qtKey);
    stroke.DigitRow = DigitRowKey(qtKey, modifiers, nativeScanCode);
    // Shift+1 on a US layout types '!' but still gets code '1' (49).
    if (stroke.DigitRow >= 0)
        stroke.Key = Word('0' + stroke.DigitRow);
    else if (!(qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) || modifiers.testFlag(Qt::KeypadModifier))
        stroke.Key = VirtualKey(qtKey, modifiers.testFlag(Qt::KeypadModifier));
    // The character is found apart from the code, so a key can have either, both or neither.
    stroke.HasChar = TypedChar(qtKey, modifiers, text, stroke.Char);
    return stroke;
}

TKeyStroke MapKeyStroke(const QKeyEvent &event)
{
    return MapKeyStroke(event.key(), event.modifiers(), event.nativeScanCode(), event.text());
}
