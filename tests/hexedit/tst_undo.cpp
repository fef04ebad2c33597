// Undo and redo of each kind of change: the bytes, change marks, Modified,
// cursor, selection and bookmarks come back as they were, the editing mode
// stays; one key press is one step, typed characters in a row are one;
// saving keeps the history; the limits of the undo and the redo history.
#include "hexeditor.h"
#include "hexundostorage.h"
#include "testsupport.h"

#include <QtTest>

namespace {

class TUndoEditor : public THexEditor {
public:
    // The runs of change marks, compared so that undo is shown to restore the marks as well as the
    // bytes.
    THexChangeMarks::TRuns Marks() const { return FModifiedBytes.Runs(); }
};

// Everything that undo restores.
struct TEditorState {
    QByteArray Bytes;
    THexChangeMarks::TRuns Marks;
    bool Modified;
    TGridCoord Cursor;
    int Anchor, First, Last;
    bool InsertMode;
    // Only bookmark 5 is tracked; the tests set just that one.
    int Bookmark5;
    // The defaulted comparison compares every field, so one restored detail that is wrong fails
    // the test.
    friend bool operator==(const TEditorState &, const TEditorState &) = default;
};

TEditorState StateOf(TUndoEditor &editor)
{
    return {ContentsOf(editor),  editor.Marks(),     editor.Modified(), {editor.Col(), editor.Row()},
            editor.SelAnchor(), editor.SelFirst(),  editor.SelLast(),  editor.InsertMode(),
            editor.Bookmark(5).Position};
}

QString Describe(const TEditorState &s)
{
    QString marks;
    for (const auto &run : s.Marks)
        marks += QStringLiteral("[%1,%2)").arg(run.Start).arg(run.End);
    // Marks print as half-open runs [start,end); used only in failure messages.
    return QStringLiteral("bytes %1 marks %2 modified %3 cursor (%4,%5) selection %6/%7..%8 insert %9 bookmark %10")
        .arg(QString::fromLatin1(s.Bytes.toHex()), marks)
        .arg(s.Modified)
        .arg(s.Cursor.X)
        .arg(s.Cursor.Y)
        .arg(s.Anchor)
        .arg(s.First)
        .arg(s.Last)
        .arg(s.InsertMode)
        .arg(s.Bookmark5);
}

std::unique_ptr<TUndoEditor> NewUndoEditor(int size)
{
    auto editor = std::make_unique<TUndoEditor>();
    editor->resize(900, 400);
    editor->Loaded();
    // The tests expect byte i to hold i after loading (eight bytes read back as 00 to 07).
    LoadBytes(*editor, size);
    return editor;
}

void Key(QWidget &w, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTest::keyClick(&w, key, modifiers);
}

void Type(QWidget &w, const QString &text)
{
    for (const QChar ch : text) {
        // Only a key press with text and no key code is sent, no release, so the control sees
        // typed text alone.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(&w, &press);
    }
}

} // namespace

class TestUndo : public QObject {
    Q_OBJECT

private slots:
    void undoRestoresTheStateBeforeAndRedoTheStateAfter_data();
    void undoRestoresTheStateBeforeAndRedoTheStateAfter();
    void oneKeyPressIsOneStepAndCommandsGroupTheirChanges();
    void undoStopsAtTheOldestWholeActionHeld();
    void typedCharactersInARowAreOneStepUpToACursorMove();
    void undoAndRedoKeepTheEditingModeTheUserChose();
    void anyNewChangeEndsTheRedoHistory();
    void theRedoHistoryIsBoundedAndHoldsNoSecondCopy();
    void undoKeysDoNothingInReadOnlyViewAndTypeNothing();
    void savingKeepsBothHistoriesAndLoadingEmptiesThem();
};

void TestUndo::undoRestoresTheStateBeforeAndRedoTheStateAfter_data()
{
    QTest::addColumn<QString>("action");
    QTest::newRow("overwrite a nibble") << "overwrite";
    QTest::newRow("overwrite a 16-bit character") << "unicode";
    QTest::newRow("Ctrl+Delete a selection") << "delete selection";
    QTest::newRow("Ctrl+Delete one byte before marks") << "delete byte";
    QTest::newRow("Backspace in insert mode") << "backspace";
    QTest::newRow("insert a digit") << "insert";
    QTest::newRow("type over a selection in insert mode") << "replace";
    QTest::newRow("append at the append position") << "append";
}

void TestUndo::undoRestoresTheStateBeforeAndRedoTheStateAfter()
{
    QFETCH(QString, action);
    auto editor = NewUndoEditor(40);
    // Earlier edits leave marks on bytes 30 and 31 and Modified.
    editor->ChangeByte(30, 0xEE, 30);
    editor->ChangeByte(31, 0xEF, 31);
    editor->SetBookmark(5, 20, false);

    if (action == QLatin1String("overwrite")) {
        PlaceCursorAt(*editor, 10, "h2");
    } else if (action == QLatin1String("unicode")) {
        editor->SetUnicodeChars(true);
        PlaceCursorAt(*editor, 30, "c");
    } else if (action == QLatin1String("delete selection")) {
        PlaceCursorAt(*editor, 12, "h1");
        editor->SetSelEnd(14);
    } else if (action == QLatin1String("delete byte")) {
        PlaceCursorAt(*editor, 4, "c");
    } else {
        editor->SetInsertMode(true);
        if (action == QLatin1String("append"))
            PlaceCursorAt(*editor, 40, "c");
        else
            PlaceCursorAt(*editor, 8, "h1");
        if (action == QLatin1String("replace"))
            editor->SetSelEnd(11);
    }
    // Taken after the setup, so undo must restore the cursor, selection and mode that the action
    // started from.
    const TEditorState before = StateOf(*editor);
    const int records = editor->UndoStorage()->RecordCount();

    if (action == QLatin1String("unicode"))
        Type(*editor, QStringLiteral("\u0410"));
    else if (action == QLatin1String("append"))
        Type(*editor, QStringLiteral("Q"));
    else if (action.startsWith(QLatin1String("delete")))
        Key(*editor, Qt::Key_Delete, Qt::ControlModifier);
    else if (action == QLatin1String("backspace"))
        Key(*editor, Qt::Key_Backspace);
    else
        Type(*editor, QStringLiteral("7"));
    // Each action adds exactly one record, whatever it changes.
    QCOMPARE(editor->UndoStorage()->RecordCount(), records + 1);
    const TEditorState after = StateOf(*editor);
    QVERIFY(after.Bytes != before.Bytes);

    Key(*editor, Qt::Key_Z, Qt::ControlModifier);
    QVERIFY2(StateOf(*editor) == before, qPrintable(Describe(StateOf(*editor)) + "\nexpected\n" + Describe(before)));
    Key(*editor, Qt::Key_Y, Qt::ControlModifier);
    // The bytes are compared on their own first, so a failure there prints the data instead of the
    // whole state.
    QCOMPARE(StateOf(*editor).Bytes, after.Bytes);
    QVERIFY2(StateOf(*editor) == after, qPrintable(Describe(StateOf(*editor)) + "\nexpected\n" + Describe(after)));
}

void TestUndo::oneKeyPressIsOneStepAndCommandsGroupTheirChanges()
{
    auto editor = NewUndoEditor(16);
    // A key handler that edits as well: the key press records two steps.
    editor->OnKeyDown = [&](QObject *, Word &key, TShiftState) {
        if (key == 'A')
            editor->ChangeByte(editor->Data(0), 0x99, 0);
    };
    PlaceCursorAt(*editor, 5, "h1");
    QTest::keyClick(editor.get(), Qt::Key_A);
    QCOMPARE(editor->UndoStorage()->RecordCount(), 2);
    QCOMPARE(editor->Data(0), Byte(0x99));
    // Byte 5 was 0x05; typing A over its high digit gives 0xA5.
    QCOMPARE(editor->Data(5), Byte(0xA5));
    editor->OnKeyDown = nullptr;

    // A command's changes, nested, are one step too.
    editor->BeginUserAction();
    editor->ChangeByte(editor->Data(1), 0x11, 1);
    editor->BeginUserAction();
    editor->ChangeByte(editor->Data(2), 0x22, 2);
    editor->EndUserAction();
    editor->ChangeByte(editor->Data(3), 0x33, 3);
    editor->EndUserAction();

    // This undo takes back the whole command, leaving 99 01 02 03 04 A5 at the start.
    editor->Undo();
    QCOMPARE(ContentsOf(*editor).left(6), QByteArray::fromHex("990102030405").replace(5, 1, "\xA5"));
    // A single undo takes back both records of the key press.
    editor->Undo();
    QCOMPARE(ContentsOf(*editor), QByteArray::fromHex("000102030405060708090a0b0c0d0e0f"));
    QVERIFY(!editor->CanUndo());
    editor->Redo();
    QCOMPARE(ContentsOf(*editor).left(6), QByteArray::fromHex("990102030405").replace(5, 1, "\xA5"));
}

void TestUndo::undoStopsAtTheOldestWholeActionHeld()
{
    auto editor = NewUndoEditor(16);
    editor->SetMaxUndo(100); // room for two overwrite records of 34 bytes, the third is added after trimming
    for (int i = 0; i < 5; ++i)
        editor->ChangeByte(Byte(i), 0xF0, i);
    // Five changes, but only three records fit within 100 bytes.
    QCOMPARE(editor->UndoStorage()->RecordCount(), 3);
    int undone = 0;
    while (editor->CanUndo()) {
        editor->Undo();
        ++undone;
    }
    QCOMPARE(undone, 3);
    // The three newest changes (bytes 2 to 4) are undone; bytes 0 and 1 stay at F0.
    QCOMPARE(ContentsOf(*editor).left(5), QByteArray::fromHex("f0f0020304"));
    QVERIFY(editor->Modified()); // the first two edits are still in the data

    // An action that trimming cut into is not taken back in part.
    auto grouped = NewUndoEditor(16);
    grouped->SetMaxUndo(70);
    grouped->BeginUserAction();
    for (int i = 0; i < 4; ++i)
        grouped->ChangeByte(Byte(i), 0xF0, i);
    grouped->EndUserAction();
    // The 70-byte limit has dropped part of the four-change action.
    QVERIFY(grouped->UndoStorage()->RecordCount() < 4);
    // An action that lost some of its records cannot be undone, so Undo leaves all four bytes
    // changed.
    QVERIFY(!grouped->CanUndo());
    grouped->Undo();
    QCOMPARE(ContentsOf(*grouped).left(4), QByteArray::fromHex("f0f0f0f0"));
}

void TestUndo::typedCharactersInARowAreOneStepUpToACursorMove()
{
    auto editor = NewUndoEditor(8);
    PlaceCursorAt(*editor, 2, "h1");
    // In the hex field, 'a' and 'b' fill both digits of byte 2, and 'C' 'D' fill byte 3, all in
    // one run.
    Type(*editor, QStringLiteral("ab"));
    Key(*editor, Qt::Key_Shift); // changes nothing: the run goes on
    Type(*editor, QStringLiteral("CD"));
    QCOMPARE(ContentsOf(*editor), QByteArray::fromHex("0001abcd04050607"));
    QVERIFY(editor->Modified());
    editor->Undo();
    QCOMPARE(ContentsOf(*editor), QByteArray::fromHex("0001020304050607"));
    // Undoing the run's single step brings back the unmodified state and clears the change mark of
    // byte 2.
    QVERIFY(!editor->Modified());
    QVERIFY(!editor->HasChanged(2));
    editor->Redo();
    QVERIFY(editor->Modified());
    QVERIFY(editor->HasChanged(2));

    // A cursor move, a command's change or a mode switch starts a new step.
    PlaceCursorAt(*editor, 0, "c");
    Type(*editor, QStringLiteral("x"));
    Key(*editor, Qt::Key_Right);
    Key(*editor, Qt::Key_Left);
    Type(*editor, QStringLiteral("y"));
    editor->ChangeByte(editor->Data(7), 0x77, 7);
    Type(*editor, QStringLiteral("z"));
    editor->Undo();
    QCOMPARE(ContentsOf(*editor), QByteArray("xy") + QByteArray::fromHex("abcd04050677"));
    editor->Undo();
    QCOMPARE(ContentsOf(*editor), QByteArray("xy") + QByteArray::fromHex("abcd04050607"));
    editor->Undo();
    QCOMPARE(ContentsOf(*editor), QByteArray("x") + QByteArray::fromHex("01abcd04050607"));
}

void TestUndo::undoAndRedoKeepTheEditingModeTheUserChose()
{
    auto editor = NewUndoEditor(8);
    editor->SetInsertMode(true);
    PlaceCursorAt(*editor, 2, "c");
    Type(*editor, QStringLiteral("ab"));
    QCOMPARE(editor->DataSize(), 10);
    // The Insert key switches to overwrite; the undo and redo that follow must not switch back.
    Key(*editor, Qt::Key_Insert); // overwrite from now on
    Key(*editor, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(ContentsOf(*editor), QByteArray::fromHex("0001020304050607"));
    QVERIFY(!editor->InsertMode());
    Key(*editor, Qt::Key_Y, Qt::ControlModifier);
    QVERIFY(!editor->InsertMode());
    // The next key overwrites, as the mode shown says.
    PlaceCursorAt(*editor, 0, "c");
    // Size stays 10, so 'q' overwrote byte 0 instead of being inserted.
    Type(*editor, QStringLiteral("q"));
    QCOMPARE(editor->DataSize(), 10);
    QCOMPARE(editor->Data(0), Byte('q'));
}

void TestUndo::anyNewChangeEndsTheRedoHistory()
{
    auto editor = NewUndoEditor(8);
    editor->ChangeByte(0, 0x10, 0);
    editor->ChangeByte(1, 0x11, 1);
    editor->Undo();
    QVERIFY(editor->CanRedo());
    // A new change after an undo empties the redo storage completely.
    editor->ChangeByte(5, 0x15, 5);
    QVERIFY(!editor->CanRedo());
    QCOMPARE(editor->RedoStorage()->Size(), 0);
    editor->Undo();
    editor->Undo();
    QCOMPARE(ContentsOf(*editor), QByteArray::fromHex("0001020304050607"));
}

void TestUndo::theRedoHistoryIsBoundedAndHoldsNoSecondCopy()
{
    // A large removal taken back: the bytes are in the document again, and
    // neither history holds them.
    auto editor = NewUndoEditor(1 << 20);
    // Bytes 100 to 900000 inclusive make 899901 bytes; after redo 1048576 - 899901 = 148675
    // remain.
    editor->SetSelStart(100);
    editor->SetSelEnd(900000);
    editor->DeleteSelection();
    QVERIFY(editor->UndoStorage()->Size() > 800000);
    editor->Undo();
    QCOMPARE(editor->DataSize(), 1 << 20);
    QCOMPARE(editor->UndoStorage()->Size(), 0);
    // After the undo the removed bytes are back in the document, and the redo record stays under
    // 100 bytes, so it keeps no copy of them.
    QVERIFY(editor->RedoStorage()->Size() < 100);
    editor->Redo();
    QCOMPARE(editor->DataSize(), (1 << 20) - 899901);

    // Redo is bounded in bytes like the undo storage: the steps farthest
    // from the present go first.
    auto small = NewUndoEditor(64);
    // The limit is set to 0 while the changes are made and raised to 200 before undoing.
    small->SetMaxUndo(0);
    for (int i = 0; i < 20; ++i)
        small->ChangeByte(Byte(i), 0xA0, i);
    small->SetMaxUndo(200);
    while (small->CanUndo())
        small->Undo();
    QCOMPARE(ContentsOf(*small).left(20), QByteArray(20, 0).replace(0, 20, QByteArray::fromHex(
                                                           "000102030405060708090a0b0c0d0e0f10111213")));
    // Redo may go past 200 by at most one record of 34 bytes.
    QVERIFY(small->RedoStorage()->Size() <= 200 + 34);
    int redone = 0;
    while (small->CanRedo()) {
        small->Redo();
        ++redone;
    }
    QCOMPARE(redone, small->UndoStorage()->RecordCount());
    QVERIFY(redone < 20);
    // The steps that survive are the ones nearest the current state. If five are redone, bytes 0
    // to 4 are A0 and byte 5 still holds 05.
    QCOMPARE(ContentsOf(*small).left(redone + 1), QByteArray(redone, char(0xA0)) + QByteArray(1, char(redone)));
}

void TestUndo::undoKeysDoNothingInReadOnlyViewAndTypeNothing()
{
    auto editor = NewUndoEditor(8);
    PlaceCursorAt(*editor, 0, "c");
    Type(*editor, QStringLiteral("x"));
    editor->SetReadOnlyView(true);
    // In read-only view Ctrl+Z does nothing, and the typed 'x' stays.
    Key(*editor, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(editor->Data(0), Byte('x'));
    editor->SetReadOnlyView(false);

    // Ctrl+Z, Ctrl+Y, Ctrl+Shift+Z type no control character, in either field.
    for (const char *place : {"c", "h1"}) {
        PlaceCursorAt(*editor, 4, place);
        editor->SetInsertMode(true);
        // Each Ctrl+Z is followed by Ctrl+Y, so the 'x' comes back every round. The size staying
        // at 8 in insert mode shows that none of these keys inserted a character.
        Key(*editor, Qt::Key_Z, Qt::ControlModifier);
        Key(*editor, Qt::Key_Y, Qt::ControlModifier);
        Key(*editor, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(editor->DataSize(), 8);
        editor->SetInsertMode(false);
    }
    QCOMPARE(editor->Data(0), Byte('x'));
    Key(*editor, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(editor->Data(0), Byte(0));
}

void TestUndo::savingKeepsBothHistoriesAndLoadingEmptiesThem()
{
    auto editor = NewUndoEditor(8);
    editor->ChangeByte(0, 1, 0);
    editor->ChangeByte(1, 2, 1);
    editor->Undo();
    QVERIFY(editor->CanUndo() && editor->CanRedo());
    // Saving at a state where both undo and redo are possible.
    editor->SaveToFile(TestTempDir() + QStringLiteral("/saved.bin"), true);
    QVERIFY(!editor->Modified());
    QVERIFY(editor->CanUndo() && editor->CanRedo());

    // The document is unmodified exactly at the saved state.
    editor->Undo();
    QVERIFY(editor->Modified());
    editor->Redo();
    QVERIFY(!editor->Modified());
    editor->Redo();
    QVERIFY(editor->Modified());
    editor->Undo();
    QVERIFY(!editor->Modified());

    // Past the save and a new change: the saved state cannot come back.
    editor->Undo();
    editor->ChangeByte(5, 9, 5);
    editor->Undo();
    QVERIFY(editor->Modified());

    // Loading new data empties both histories and clears Modified.
    LoadBytes(*editor, 4);
    QVERIFY(!editor->CanUndo() && !editor->CanRedo());
    QVERIFY(!editor->Modified());
}

QTEST_MAIN(TestUndo)
#include "tst_undo.moc"
