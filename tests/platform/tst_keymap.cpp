// The key map: Qt key presses (as a real X server and as synthesised events
// deliver them) to virtual-key code, modifier state, typed character and
// digit-row key.
#include "keymap.h"

#include <QKeyEvent>
#include <QTest>

// Each data row is one key press; the test function builds a QKeyEvent from it and checks the four
// results of MapKeyStroke, while a separate test checks how ShiftStateOf joins keyboard modifiers
// with mouse buttons.
class TestKeyMap : public QObject {
    Q_OBJECT

private slots:
    void keyPressesMapToKeyShiftCharacterAndDigitRow_data()
    {
        QTest::addColumn<int>("qtKey");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<quint32>("scanCode");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("key");
        QTest::addColumn<unsigned>("shift");
        QTest::addColumn<int>("character"); // -1: none
        QTest::addColumn<int>("digitRow");  // -1: not a digit-row key

        // Modifiers are kept as int so they fit the int column; the test turns them back into
        // Qt::KeyboardModifiers before building the event.
        const int none = Qt::NoModifier;
        const int ctrl = Qt::ControlModifier;
        const int shift = Qt::ShiftModifier;
        const int alt = Qt::AltModifier;
        const int keypad = Qt::KeypadModifier;
        // The lambda streams its nine values in the order the columns were declared above, so a
        // new column needs a matching parameter here in the same place.
        const auto row = [](const char *name, int qtKey, int modifiers, quint32 scan, const QString &text, int key,
                            unsigned shiftState, int character, int digitRow) {
            QTest::newRow(name) << qtKey << modifiers << scan << text << key << shiftState << character << digitRow;
        };

        // As a real X server sends them (US layout).
        row("X Ctrl+Shift+3", Qt::Key_NumberSign, ctrl | shift, 12, "#", '3', ssCtrl | ssShift, -1, 3);
        // On X, Ctrl+3 arrives with the escape character as text and Ctrl+Shift+3 arrives as
        // Key_NumberSign, yet both expect key '3' and digit row 3: scan code 12 identifies the
        // key, and with Ctrl held no character is produced.
        row("X Ctrl+3", Qt::Key_3, ctrl, 12, "\x1b", '3', ssCtrl, -1, 3);
        row("X Shift+1", Qt::Key_Exclam, shift, 10, "!", '1', ssShift, '!', 1);
        row("X Ctrl+Shift+0", Qt::Key_ParenRight, ctrl | shift, 19, ")", '0', ssCtrl | ssShift, -1, 0);
        // With the keypad flag the digit becomes VK_NUMPAD0 plus the digit, here VK_NUMPAD0 + 3,
        // and it never counts as a digit-row key.
        row("X Ctrl+keypad 3", Qt::Key_3, ctrl | keypad, 89, "3", VK_NUMPAD0 + 3, ssCtrl, -1, -1);
        // The keypad flag adds no bit to the shift state.
        row("X keypad Home without NumLock", Qt::Key_Home, keypad, 79, "", VK_HOME, 0, -1, -1);
        // A symbol outside the digit row has no virtual key (0), only its typed character.
        row("X '#' key of another layout", Qt::Key_NumberSign, none, 51, "#", 0, 0, '#', -1);

        // As synthesised events send them: scan code 0.
        row("Ctrl+Shift+3", Qt::Key_NumberSign, ctrl | shift, 0, "#", '3', ssCtrl | ssShift, -1, 3);
        // With scan code 0 the digit comes from the Qt key alone: Key_ParenLeft with Ctrl+Shift
        // gives '9' and digit row 9, as the US layout places it.
        row("Ctrl+Shift+9", Qt::Key_ParenLeft, ctrl | shift, 0, "(", '9', ssCtrl | ssShift, -1, 9);
        row("digit 7", Qt::Key_7, none, 0, "7", '7', 0, '7', 7);
        // Without Ctrl the keypad digit does yield its character '3', but it still has no digit
        // row.
        row("keypad 3", Qt::Key_3, keypad, 0, "3", VK_NUMPAD0 + 3, 0, '3', -1);
        row("keypad plus", Qt::Key_Plus, keypad, 0, "+", VK_ADD, 0, '+', -1);
        // Keypad Enter maps exactly like Return, to VK_RETURN and character 13.
        row("keypad Enter", Qt::Key_Enter, keypad, 0, "\r", VK_RETURN, 0, 13, -1);

        // Letters, editing and movement keys.
        row("a", Qt::Key_A, none, 0, "a", 'A', 0, 'a', -1);
        row("Shift+A", Qt::Key_A, shift, 0, "A", 'A', ssShift, 'A', -1);
        // The control character comes from the key and not from the text: Ctrl+T gives 'T' (84)
        // minus 64, which is 20, although QTest sends "t".
        row("Ctrl+T with QTest's text", Qt::Key_T, ctrl, 0, "t", 'T', ssCtrl, 20, -1);
        row("Ctrl+A", Qt::Key_A, ctrl, 0, "\x01", 'A', ssCtrl, 1, -1);
        // Alt+X yields no character, even though the event carries the text "x".
        row("Alt+X", Qt::Key_X, alt, 0, "x", 'X', ssAlt, -1, -1);
        // A key with no virtual key gets 0 and keeps its character, here 0xE9.
        row("e acute", Qt::Key_Eacute, none, 0, QString(QChar(0xE9)), 0, 0, 0xE9, -1);
        row("Backspace", Qt::Key_Backspace, none, 0, "\b", VK_BACK, 0, 8, -1);
        row("Tab", Qt::Key_Tab, none, 0, "\t", VK_TAB, 0, 9, -1);
        // Backtab maps back to VK_TAB plus Shift and still types a tab (9), although its text is
        // empty.
        row("Shift+Tab", Qt::Key_Backtab, shift, 0, "", VK_TAB, ssShift, 9, -1);
        row("Return", Qt::Key_Return, none, 0, "\r", VK_RETURN, 0, 13, -1);
        row("Escape", Qt::Key_Escape, none, 0, "\x1b", VK_ESCAPE, 0, 27, -1);
        // Delete yields no character, even though its text is 0x7F.
        row("Delete", Qt::Key_Delete, none, 0, "\x7f", VK_DELETE, 0, -1, -1);
        row("Ctrl+Delete", Qt::Key_Delete, ctrl, 0, "\x7f", VK_DELETE, ssCtrl, -1, -1);
        row("Insert", Qt::Key_Insert, none, 0, "", VK_INSERT, 0, -1, -1);
        row("Ctrl+Left", Qt::Key_Left, ctrl, 0, "", VK_LEFT, ssCtrl, -1, -1);
        row("Shift+PageDown", Qt::Key_PageDown, shift, 0, "", VK_NEXT, ssShift, -1, -1);
        row("Ctrl+End", Qt::Key_End, ctrl, 0, "", VK_END, ssCtrl, -1, -1);
        // Function keys count up from VK_F1, so F5 is VK_F1 + 4.
        row("F5", Qt::Key_F5, none, 0, "", VK_F1 + 4, 0, -1, -1);
        row("space", Qt::Key_Space, none, 0, " ", VK_SPACE, 0, ' ', -1);

        // Modifier keys arrive as presses of their own, held while pressed.
        row("Shift key", Qt::Key_Shift, shift, 50, "", VK_SHIFT, ssShift, -1, -1);
        // A modifier key sets its own bit even when the event's flags leave it out.
        row("Shift key without the flag", Qt::Key_Shift, none, 0, "", VK_SHIFT, ssShift, -1, -1);
        // Modifiers already held are kept beside the bit of the key being pressed.
        row("Shift key with Ctrl held", Qt::Key_Shift, ctrl | shift, 0, "", VK_SHIFT, ssShift | ssCtrl, -1, -1);
        row("Control key", Qt::Key_Control, ctrl, 37, "", VK_CONTROL, ssCtrl, -1, -1);
    }
    void keyPressesMapToKeyShiftCharacterAndDigitRow()
    {
        QFETCH(int, qtKey);
        QFETCH(int, modifiers);
        QFETCH(quint32, scanCode);
        QFETCH(QString, text);
        QFETCH(int, key);
        QFETCH(unsigned, shift);
        QFETCH(int, character);
        QFETCH(int, digitRow);
        // Scan code, native virtual key 0, native modifiers 0 and the text follow the key and
        // modifiers.
        const QKeyEvent event(QEvent::KeyPress, qtKey, Qt::KeyboardModifiers(modifiers), scanCode, 0, 0, text);
        const TKeyStroke stroke = MapKeyStroke(event);
        QCOMPARE(int(stroke.Key), key);
        QCOMPARE(stroke.Shift, shift);
        // Char is compared only for rows that expect one, since it is undefined when HasChar is
        // false.
        QCOMPARE(stroke.HasChar, character >= 0);
        if (character >= 0)
            QCOMPARE(int(stroke.Char), character);
        QCOMPARE(stroke.DigitRow, digitRow);
    }

    void mouseButtonsJoinTheShiftState()
    {
        // Each modifier and each button adds its own bit, so the two sets are joined with OR.
        QCOMPARE(ShiftStateOf(Qt::ShiftModifier, Qt::LeftButton), TShiftState(ssShift | ssLeft));
        QCOMPARE(ShiftStateOf(Qt::ControlModifier | Qt::AltModifier, Qt::RightButton | Qt::MiddleButton),
                 TShiftState(ssCtrl | ssAlt | ssRight | ssMiddle));
        // The keypad flag alone gives an empty state; the button argument is left out here.
        QCOMPARE(ShiftStateOf(Qt::KeypadModifier), TShiftState(0));
    }
};

QTEST_MAIN(TestKeyMap)
#include "tst_keymap.moc"
