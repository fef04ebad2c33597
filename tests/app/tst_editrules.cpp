// The input and editing rules that guard against lost or wrong data: one
// row per rule, each a small scene that fails when the rule is broken.
#include "application.h"
#include "dialogs.h"
#include "hexeditor.h"
#include "hexundostorage.h"
#include "mainwindow.h"
#include "offsetformat.h"
#include "testsupport.h"

#include <QPushButton>
#include <QtTest>
#include <functional>

namespace {

// A scene: empty when the rule holds, else what went wrong.
using TRuleScene = std::function<QString()>;

// Turns a checked condition into a scene result: an empty string when it holds, otherwise the
// given message, which ruleHolds then prints through QVERIFY2.
QString Expect(bool holds, const QString &what)
{
    return holds ? QString() : what;
}

// Subclasses the editor only to reach its change marks from outside, so a scene can compare the
// mark runs with expected ranges.
class TRulesEditor : public THexEditor {
public:
    THexChangeMarks::TRuns Marks() const { return FModifiedBytes.Runs(); }
};

// Every scene builds a fresh editor here, so marks, undo records and event handlers never carry
// over from one row to the next.
std::unique_ptr<TRulesEditor> NewRulesEditor(const QByteArray &bytes)
{
    auto editor = std::make_unique<TRulesEditor>();
    editor->resize(900, 400);
    editor->Loaded();
    LoadBytes(*editor, bytes);
    return editor;
}

// Sends one KeyPress per character, with key code 0 and the character as its text, so the editor
// must act on the text alone; no KeyRelease follows.
void TypeText(QWidget &w, const QString &text)
{
    for (const QChar ch : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(&w, &press);
    }
}

// The byte index under the cursor, worked out from the cursor's column and row.
int PosAtCursor(THexEditor &editor)
{
    return editor.GetPosAtCursor(editor.Col(), editor.Row());
}

// In insert mode with the cursor at 6, one past the last of six bytes, Delete has nothing to
// remove: the data must stay abcdef and no undo record may be made.
QString DeleteOnTheAppendPositionRemovesNothing()
{
    auto editor = NewRulesEditor("abcdef");
    editor->SetInsertMode(true);
    PlaceCursorAt(*editor, 6, "h1");
    QTest::keyClick(editor.get(), Qt::Key_Delete);
    return Expect(ContentsOf(*editor) == "abcdef" && editor->UndoStorage()->RecordCount() == 0,
                  QStringLiteral("Delete removed ") + ContentsOf(*editor));
}

// Characters the translation cannot store in one byte are refused.
QString UnstorableCharactersAreRefused()
{
    auto editor = NewRulesEditor("abc");
    int invalid = 0;
    // Counts each refused key: three characters are typed in all, and each of them must be
    // refused.
    editor->OnInvalidKey = [&](QObject *) { ++invalid; };
    PlaceCursorAt(*editor, 0, "c");
    TypeText(*editor, QStringLiteral("\u20AC\u0141")); // euro sign, L with stroke: beyond one byte
    // The first two characters are typed under the translation the editor starts with; switching
    // to DOS makes the third character a refusal as well.
    editor->SetTranslation(tkDos8);
    TypeText(*editor, QStringLiteral("\u00A4")); // currency sign: no DOS counterpart
    return Expect(ContentsOf(*editor) == "abc" && invalid == 3,
                  QStringLiteral("stored %1, %2 refusals").arg(QString::fromLatin1(ContentsOf(*editor).toHex())).arg(invalid));
}

// With Unicode characters on, each typed character takes two bytes, so five characters replace all
// ten bytes and none may be refused; the whole character is tested, not one of its bytes.
QString UnicodeTestsTheWholeCharacterForMasking()
{
    auto editor = NewRulesEditor(QByteArray(10, 'x'));
    editor->SetUnicodeChars(true);
    int invalid = 0;
    editor->OnInvalidKey = [&](QObject *) { ++invalid; };
    PlaceCursorAt(*editor, 0, "c");
    TypeText(*editor, QStringLiteral("\u0410\u041F\u2014\u201C\u0100"));
    const QByteArray expected = QByteArray::fromHex("10041f0414201c200001");
    return Expect(ContentsOf(*editor) == expected && invalid == 0,
                  QStringLiteral("stored %1, %2 refusals (expected %3)")
                      .arg(QString::fromLatin1(ContentsOf(*editor).toHex()))
                      .arg(invalid)
                      .arg(QString::fromLatin1(expected.toHex())));
}

QString UnicodeOverwritesTheLoneLastByteOrRefuses()
{
    auto editor = NewRulesEditor("abcd");
    editor->SetUnicodeChars(true);
    editor->AppendBuffer("e", 1, false); // odd-sized now
    int invalid = 0;
    editor->OnInvalidKey = [&](QObject *) { ++invalid; };
    QString error;
    // Any exception from the editor is caught and turned into a failure message, so it cannot end
    // the test run.
    try {
        PlaceCursorAt(*editor, 4, "c");
        TypeText(*editor, QStringLiteral("Z"));
        PlaceCursorAt(*editor, 4, "c");
        TypeText(*editor, QStringLiteral("\u0410"));
    } catch (const Exception &e) {
        error = e.Message();
    }
    return Expect(error.isEmpty() && ContentsOf(*editor) == "abcdZ" && invalid == 1,
                  QStringLiteral("error \"%1\", data %2, %3 refusals").arg(error, QString::fromLatin1(ContentsOf(*editor))).arg(invalid));
}

// Marks bytes at 10, 20 and 21, then removes bytes before them twice. A moves only with the second
// removal of two bytes (10 to 8); B and C move with both, one byte and then two (20 to 17, 21 to
// 18).
QString RemovingAUnitMovesTheChangeMarks()
{
    auto editor = NewRulesEditor(QByteArray(32, 'x'));
    editor->ChangeByte('x', 'A', 10);
    editor->ChangeByte('x', 'B', 20);
    editor->ChangeByte('x', 'C', 21);
    PlaceCursorAt(*editor, 15, "h1");
    QTest::keyClick(editor.get(), Qt::Key_Delete, Qt::ControlModifier);
    editor->SetSelStart(2);
    editor->SetSelEnd(3);
    QTest::keyClick(editor.get(), Qt::Key_Delete, Qt::ControlModifier);
    // Marks on A (now 8), B and C (now 17, 18), nowhere else.
    const THexChangeMarks::TRuns expected{{8, 9}, {17, 19}};
    // The content check shows that the bytes moved by the same amount, so marks and data are
    // compared at the same places.
    return Expect(editor->Marks() == expected && ContentsOf(*editor).indexOf("BC") == 17,
                  QStringLiteral("marks not moved with the bytes"));
}

QString EveryDropOfASelectionIsReported()
{
    auto editor = NewRulesEditor(QByteArray(32, 'x'));
    int reports = 0;
    // Counts OnSelectionChanged calls; processEvents runs before each count is read, and the
    // counter is reset after setup, so only the drop itself is counted.
    editor->OnSelectionChanged = [&](QObject *) { ++reports; };
    editor->SetSelStart(4);
    editor->SetSelEnd(8);
    QCoreApplication::processEvents();
    reports = 0;
    QTest::keyClick(editor.get(), Qt::Key_Home); // an unmodified key in overwrite mode drops it
    QCoreApplication::processEvents();
    const int byKey = reports;
    // The selection end is set again so that the second way of dropping it has a selection to
    // clear.
    editor->SetSelEnd(8);
    QCoreApplication::processEvents();
    reports = 0;
    // SelEnd -1 is the second way to drop a selection; it must also report exactly once and leave
    // nothing selected.
    editor->SetSelEnd(-1);
    QCoreApplication::processEvents();
    return Expect(byKey == 1 && reports == 1 && editor->SelCount() == 0,
                  QStringLiteral("%1 reports for the key, %2 for SelEnd -1").arg(byKey).arg(reports));
}

// Asks TranslateToChar directly, without painting: byte 0 must map to '.' under both the DOS and
// the ASCII translations.
QString ByteZeroShowsAsTheMaskCharUnderDosAndAscii()
{
    auto editor = NewRulesEditor(QByteArray(4, '\0'));
    editor->SetTranslation(tkDos8);
    const char16_t dos = editor->TranslateToChar(0);
    editor->SetTranslation(tkASCII);
    const char16_t ascii = editor->TranslateToChar(0);
    return Expect(dos == u'.' && ascii == u'.', QStringLiteral("shown as %1 and %2").arg(QChar(dos)).arg(QChar(ascii)));
}

// Cursor at 32, the append position after 32 bytes, where no byte lies; when Insert leaves insert
// mode, the cursor must land on 31, the last byte.
QString LeavingInsertModeOnTheAppendPositionGoesToTheLastByte()
{
    auto editor = NewRulesEditor(QByteArray(32, 'x'));
    editor->SetInsertMode(true);
    PlaceCursorAt(*editor, 32, "h1");
    QTest::keyClick(editor.get(), Qt::Key_Insert);
    return Expect(PosAtCursor(*editor) == 31, QStringLiteral("cursor on byte %1").arg(PosAtCursor(*editor)));
}

// Each format holds a number above 255 and must raise its own message: 102 as a radix is shown as
// 102h, 102 read as hex is 258, and 257 comes from the values passed in.
QString OffsetFormatNumbersAbove255AreRefused()
{
    THexOffsetFormat fmt;
    const QString radix = ErrorOf([&] { ParseOffsetFormat(fmt, QStringLiteral("102:|"), {}); });
    const QString unit = ErrorOf([&] { ParseOffsetFormat(fmt, QStringLiteral("102%10:|"), {}); });
    const QString row = ErrorOf([&] { ParseOffsetFormat(fmt, QStringLiteral("R%10:|"), {257, 2, 1}); });
    // The messages are compared word for word, so any change to their wording breaks this row.
    return Expect(radix == QLatin1String("Invalid radix in offset format (102h), allowed: 02h..10h")
                      && unit == QLatin1String("Invalid bytes per unit value 258, allowed: 1,2,4,8")
                      && row == QLatin1String("Invalid bytes per unit value 257, allowed: 1,2,4,8"),
                  radix + " / " + unit + " / " + row);
}

QString PrevFromTheAppendPositionFindsAMarkedLastByte()
{
    // The responder answers every dialog with false so that none of them blocks; from the append
    // position at 4, Button2Click must leave the cursor on byte 3, the last one.
    SetDialogResponder([](const TDialogRequest &) { return TDialogAnswer{false, {}, {}}; });
    TForm1 form;
    LoadBytes(*form.HexEditor1, QByteArray("abc\x01", 4));
    form.HexEditor1->SetInsertMode(true);
    PlaceCursorAt(*form.HexEditor1, 4, "h1");
    form.Button2Click(form.Button2);
    // The responder is cleared before the check so it does not outlive this scene.
    SetDialogResponder({});
    return Expect(PosAtCursor(*form.HexEditor1) == 3, QStringLiteral("cursor on %1").arg(PosAtCursor(*form.HexEditor1)));
}

} // namespace

// Registers the std::function type so QTest can hold it in a data column and QFETCH can copy it
// back out.
Q_DECLARE_METATYPE(TRuleScene)

class TestEditRules : public QObject {
    Q_OBJECT

private slots:
    // One row per rule; the row name is what a failure report shows.
    void ruleHolds_data()
    {
        QTest::addColumn<TRuleScene>("scene");
        QTest::newRow("Delete on the append position") << TRuleScene(DeleteOnTheAppendPositionRemovesNothing);
        QTest::newRow("characters beyond one byte refused") << TRuleScene(UnstorableCharactersAreRefused);
        QTest::newRow("Unicode masks whole characters") << TRuleScene(UnicodeTestsTheWholeCharacterForMasking);
        QTest::newRow("Unicode lone last byte") << TRuleScene(UnicodeOverwritesTheLoneLastByteOrRefuses);
        QTest::newRow("removal moves change marks") << TRuleScene(RemovingAUnitMovesTheChangeMarks);
        QTest::newRow("selection drops reported") << TRuleScene(EveryDropOfASelectionIsReported);
        QTest::newRow("byte 00 masked under DOS and ASCII") << TRuleScene(ByteZeroShowsAsTheMaskCharUnderDosAndAscii);
        QTest::newRow("leaving insert mode on whole rows") << TRuleScene(LeavingInsertModeOnTheAppendPositionGoesToTheLastByte);
        QTest::newRow("offset format above 255") << TRuleScene(OffsetFormatNumbersAbove255AreRefused);
        QTest::newRow("Prev from the append position") << TRuleScene(PrevFromTheAppendPositionFindsAMarkedLastByte);
    }
    void ruleHolds()
    {
        QFETCH(TRuleScene, scene);
        // Runs the row's scene; a non-empty result fails the row with that message.
        const QString failure = scene();
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }
};

int main(int argc, char **argv)
{
    // The application object and its title exist before any scene, because the scenes create
    // editors and a main window.
    TApplication application(argc, argv);
    application.SetTitle(QStringLiteral("Sorvane"));
    TestEditRules test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_editrules.moc"
