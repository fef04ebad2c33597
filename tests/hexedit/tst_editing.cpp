// Editing the data: typed hex digits and characters in overwrite and insert
// mode, removal with Delete and Backspace, the permission test, and the undo
// records every change leaves.
#include "hexeditor.h"
#include "hexmemorystream.h"
#include "hexundostorage.h"
#include "testsupport.h"

#include <QtTest>
#include <memory>

namespace {

// Builds a buffer whose byte at index i holds the value i (Counting(4) is 00 01 02 03), so a
// removed or shifted byte can be recognised by its value.
QByteArray Counting(int size)
{
    QByteArray bytes(size, 0);
    for (int i = 0; i < size; ++i)
        bytes[i] = char(i);
    return bytes;
}

// Reads the whole document from offset 0 through the editor's own ReadBuffer, so every comparison
// covers all bytes, not just the edited one.
QByteArray Contents(THexEditor &editor)
{
    QByteArray bytes(editor.DataSize(), 0);
    editor.ReadBuffer(bytes.data(), 0, editor.DataSize());
    return bytes;
}

// Puts the cursor on byte pos: "h1"/"h2" digit or "c" character.
void PlaceCursor(THexEditor &editor, int pos, const char *place)
{
    // "c" selects the character column and any other place a hex cell; for "h2" the cell one
    // column right of the first digit is used, which is the byte's second nibble.
    const bool inChar = place[0] == 'c';
    TGridCoord cell = editor.GetCursorAtPos(pos, inChar);
    if (QByteArray(place) == "h2")
        ++cell.X;
    editor.MoveColRow(cell.X, cell.Y, true, true);
}

// Sends one key click per character, so "a5" is two separate key presses handled in order.
void Type(THexEditor &editor, const QString &text)
{
    for (const QChar ch : text)
        QTest::keyClick(&editor, ch.toLatin1());
}

// Reads a 32-bit word at a byte offset of the undo storage; this moves the storage position, so
// every later read sets its own position first.
std::uint32_t RecordWord(THexEditor &editor, int offset)
{
    std::uint32_t value = 0;
    THexUndoStorage *undo = editor.UndoStorage();
    undo->SetPosition(offset);
    undo->ReadBuffer(&value, 4);
    return value;
}

} // namespace

// Each private slot is a test; a slot ending in _data supplies the rows for the slot of the same
// name.
class TestEditing : public QObject {
    Q_OBJECT

private slots:
    void typingChangesTheData_data();
    void typingChangesTheData();
    void typingTheSameDigitRecordsNothingButMoves();
    void invalidKeysAreReportedOnlyWhereInputCounts();
    void removalTakesWholeUnits_data();
    void removalTakesWholeUnits();
    void refusedRemovalChangesNothing();
    void overwriteRecordsTheOldByteAndState();
    void removingASelectionRecordsItAndShiftsBookmarks();
    void undoStorageDropsTheOldestRecordsBeyondTheLimit();
};

// pos and place locate the cursor, selectLast extends a selection when not negative, cursorPos is
// the byte under the cursor after typing, and marked is whether byte pos reports a change.
void TestEditing::typingChangesTheData_data()
{
    QTest::addColumn<QByteArray>("initial");
    QTest::addColumn<bool>("insertMode");
    QTest::addColumn<int>("bytesPerUnit");
    QTest::addColumn<int>("pos");
    QTest::addColumn<QString>("place");
    QTest::addColumn<int>("selectLast");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QByteArray>("expected");
    QTest::addColumn<int>("cursorPos");
    QTest::addColumn<bool>("marked");

    // In insert mode "7" at byte 4 inserts a new byte 0x70 and "71" completes it to 0x71; these
    // two copies are the expected results.
    const QByteArray ten = Counting(10);
    QByteArray ten70 = ten;
    ten70.insert(4, '\x70');
    QByteArray ten71 = ten;
    ten71.insert(4, '\x71');
    // Overwriting replaces one nibble at a time: "a" turns 3C into AC and leaves the cursor on
    // byte 0, while "a5" gives A5 and moves it to byte 1.
    QTest::newRow("overwrite first digit") << QByteArray("\x3C\x01", 2) << false << 1 << 0 << "h1" << -1 << "a"
                                           << QByteArray("\xAC\x01", 2) << 0 << true;
    QTest::newRow("overwrite both digits") << QByteArray("\x3C\x01", 2) << false << 1 << 0 << "h1" << -1 << "a5"
                                           << QByteArray("\xA5\x01", 2) << 1 << true;
    // Editing the last byte's second digit in overwrite mode leaves the cursor on byte 1, since
    // there is no byte beyond it.
    QTest::newRow("last byte's second digit") << QByteArray("\x3C\x01", 2) << false << 1 << 1 << "h2" << -1 << "f"
                                              << QByteArray("\x3C\x0F", 2) << 1 << true;
    QTest::newRow("insert a digit") << ten << true << 1 << 4 << "h1" << -1 << "7" << ten70 << 4 << false;
    QTest::newRow("insert and complete a byte") << ten << true << 1 << 4 << "h1" << -1 << "71" << ten71 << 5 << false;
    // With empty data, one digit creates byte F0 and a second digit completes it to FF.
    QTest::newRow("insert into empty data") << QByteArray() << true << 1 << 0 << "h1" << -1 << "F"
                                            << QByteArray("\xF0", 1) << 0 << false;
    QTest::newRow("insert into empty data twice") << QByteArray() << true << 1 << 0 << "h1" << -1 << "FF"
                                                  << QByteArray("\xFF", 1) << 1 << false;
    // With two-byte units, one digit inserts a whole unit 90 00 ahead of the data, and "9abc"
    // fills it to 9A BC.
    QTest::newRow("insert a unit of two") << QByteArray("\x01\x02", 2) << true << 2 << 0 << "h1" << -1 << "9"
                                          << QByteArray("\x90\x00\x01\x02", 4) << 0 << false;
    QTest::newRow("fill a unit of two") << QByteArray("\x01\x02", 2) << true << 2 << 0 << "h1" << -1 << "9abc"
                                        << QByteArray("\x9A\xBC\x01\x02", 4) << 2 << false;
    // The selection 2..6 is replaced by the single typed byte 0x40, so ten bytes become six: 00 01
    // 40 07 08 09.
    QTest::newRow("replace a selection") << ten << true << 1 << 2 << "h1" << 6 << "4"
                                         << QByteArray("\x00\x01\x40\x07\x08\x09", 6) << 2 << false;
    // A typed character writes its Latin-1 code, 'A' giving 0x41 at byte 3. Only the overwrite
    // rows expect the byte to be marked as changed.
    QTest::newRow("character overwrite") << ten << false << 1 << 3 << "c" << -1 << "A"
                                         << QByteArray("\x00\x01\x02\x41\x04\x05\x06\x07\x08\x09", 10) << 4 << true;
    QTest::newRow("character append") << QByteArray("ab") << true << 1 << 2 << "c" << -1 << "x"
                                      << QByteArray("abx") << 3 << false;
}

void TestEditing::typingChangesTheData()
{
    QFETCH(QByteArray, initial);
    QFETCH(bool, insertMode);
    QFETCH(int, bytesPerUnit);
    QFETCH(int, pos);
    QFETCH(QString, place);
    QFETCH(int, selectLast);
    QFETCH(QString, typed);
    QFETCH(QByteArray, expected);
    QFETCH(int, cursorPos);
    QFETCH(bool, marked);

    auto editor = NewLoadedEditor(initial);
    editor->SetBytesPerUnit(bytesPerUnit);
    editor->SetInsertMode(insertMode);
    // Unit size and insert mode are set before the cursor is placed, and the selection is extended
    // afterwards so that it starts at pos.
    PlaceCursor(*editor, pos, place.toLatin1().constData());
    if (selectLast >= 0)
        editor->SetSelEnd(selectLast);
    Type(*editor, typed);

    QCOMPARE(Contents(*editor), expected);
    QCOMPARE(editor->GetPosAtCursor(editor->Col(), editor->Row()), cursorPos);
    QCOMPARE(editor->HasChanged(pos), marked);
    QVERIFY(editor->Modified());
}

// Typing the digit already present leaves no undo record and no modified flag, yet the cursor
// still advances one column.
void TestEditing::typingTheSameDigitRecordsNothingButMoves()
{
    auto editor = NewLoadedEditor(QByteArray("\x3C\x01", 2));
    PlaceCursor(*editor, 0, "h1");
    Type(*editor, QStringLiteral("3"));
    QCOMPARE(editor->UndoStorage()->RecordCount(), 0);
    QVERIFY(!editor->Modified());
    QCOMPARE(editor->Col(), 3);
}

// 'g' is not a hex digit: it is reported once and leaves the data alone. In a read-only view, and
// in an empty editor that is not in insert mode, keys change nothing and are not reported.
void TestEditing::invalidKeysAreReportedOnlyWhereInputCounts()
{
    int invalid = 0;
    auto editor = NewLoadedEditor(QByteArray("ab"));
    editor->OnInvalidKey = [&](QObject *) { ++invalid; };
    PlaceCursor(*editor, 0, "h1");
    Type(*editor, QStringLiteral("g"));
    QCOMPARE(invalid, 1);
    QCOMPARE(Contents(*editor), QByteArray("ab"));

    editor->SetReadOnlyView(true);
    Type(*editor, QStringLiteral("g1"));
    QCOMPARE(invalid, 1);
    QCOMPARE(Contents(*editor), QByteArray("ab"));

    auto empty = NewLoadedEditor(QByteArray());
    empty->OnInvalidKey = [&](QObject *) { ++invalid; };
    Type(*empty, QStringLiteral("1g"));
    QCOMPARE(invalid, 1);
    QCOMPARE(empty->DataSize(), 0);
}

void TestEditing::removalTakesWholeUnits_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("bytesPerUnit");
    QTest::addColumn<int>("cursor");
    QTest::addColumn<int>("key");
    QTest::addColumn<QByteArray>("expected");
    QTest::addColumn<int>("cursorAfter");
    // Backspace removes the byte before the cursor, here value 05, and the cursor follows it back
    // to 5.
    QTest::newRow("backspace on byte 6") << 10 << 1 << 6 << int(Qt::Key_Backspace)
                                         << QByteArray("\x00\x01\x02\x03\x04\x06\x07\x08\x09", 9) << 5;
    // With two-byte units and nine bytes, Backspace at the append position removes only the short
    // last unit, byte 8.
    QTest::newRow("backspace at the append position, odd size") << 9 << 2 << 9 << int(Qt::Key_Backspace)
                                                                << Counting(8) << 8;
    // With four-byte units, Delete at 8 removes the two remaining bytes of the short last unit.
    QTest::newRow("delete a short last unit") << 10 << 4 << 8 << int(Qt::Key_Delete) << Counting(8) << 8;
    QTest::newRow("delete inside the data") << 10 << 1 << 0 << int(Qt::Key_Delete)
                                            << Counting(10).mid(1) << 0;
}

void TestEditing::removalTakesWholeUnits()
{
    QFETCH(int, size);
    QFETCH(int, bytesPerUnit);
    QFETCH(int, cursor);
    QFETCH(int, key);
    QFETCH(QByteArray, expected);
    QFETCH(int, cursorAfter);
    auto editor = NewLoadedEditor(Counting(size));
    editor->SetBytesPerUnit(bytesPerUnit);
    editor->SetInsertMode(true);
    PlaceCursor(*editor, cursor, "h1");
    // The key is stored as int in the data table and cast back to Qt::Key here.
    QTest::keyClick(editor.get(), Qt::Key(key));
    QCOMPARE(Contents(*editor), expected);
    QCOMPARE(editor->GetPosAtCursor(editor->Col(), editor->Row()), cursorAfter);
}

void TestEditing::refusedRemovalChangesNothing()
{
    auto editor = NewLoadedEditor(Counting(10));
    // With size changes forbidden, DeleteAtCursor throws, and data, modified flag and undo storage
    // must stay as they were.
    editor->SetNoSizeChange(true);
    PlaceCursor(*editor, 3, "h1");
    try {
        editor->DeleteAtCursor(false);
        QFAIL("no exception");
    } catch (const EHexEditor &e) {
        QCOMPARE(e.Message(), QStringLiteral("Cannot update undo storage"));
    }
    QCOMPARE(Contents(*editor), Counting(10));
    QVERIFY(!editor->Modified());
    QCOMPARE(editor->UndoStorage()->RecordCount(), 0);
    editor->SetInsertMode(true);
    // Insert mode cannot be switched on while size changes are forbidden.
    QVERIFY(!editor->InsertMode());
}

void TestEditing::overwriteRecordsTheOldByteAndState()
{
    QByteArray data = Counting(20);
    data[10] = '\x3C';
    auto editor = NewLoadedEditor(data);
    PlaceCursor(*editor, 10, "h2");
    Type(*editor, QStringLiteral("1"));
    THexUndoStorage *undo = editor->UndoStorage();
    // One overwrite record is 34 bytes and starts and ends with that length; the words at 8 and 12
    // both hold the edited position 10, and byte 29 keeps the old value 0x3C.
    QCOMPARE(undo->Size(), 34);
    QCOMPARE(RecordWord(*editor, 0), 34u);
    QCOMPARE(RecordWord(*editor, 4), 0x00004001u);
    QCOMPARE(RecordWord(*editor, 8), 10u);
    QCOMPARE(RecordWord(*editor, 12), 10u);
    QCOMPARE(RecordWord(*editor, 16), 1u);
    QCOMPARE(RecordWord(*editor, 20), 0u);
    QCOMPARE(RecordWord(*editor, 25), 1u);
    Byte saved = 0;
    undo->SetPosition(29);
    undo->ReadBuffer(&saved, 1);
    QCOMPARE(saved, Byte(0x3C));
    QCOMPARE(RecordWord(*editor, 30), 34u);

    // The same nibble again: the byte is now marked and the document modified.
    PlaceCursor(*editor, 10, "h2");
    Type(*editor, QStringLiteral("2"));
    // The second record is appended at offset 34, right after the first, and its word at 38
    // differs from the first record's.
    QCOMPARE(RecordWord(*editor, 34 + 4), 0x00006801u);
}

void TestEditing::removingASelectionRecordsItAndShiftsBookmarks()
{
    auto editor = NewLoadedEditor(Counting(200));
    editor->SetBookmark(1, 103, false);
    editor->SetBookmark(2, 50, false);
    PlaceCursor(*editor, 100, "h1");
    editor->SetSelEnd(102);
    PlaceCursor(*editor, 100, "h1");
    editor->SetSelEnd(102);
    // Ctrl+Delete removes the three selected bytes 100..102, leaving 197.
    QTest::keyClick(editor.get(), Qt::Key_Delete, Qt::ControlModifier);

    QCOMPARE(editor->DataSize(), 197);
    // The 48-byte record holds start 100 and count 3, the selection bounds 100 and 102, and ends
    // with its length 48.
    QCOMPARE(RecordWord(*editor, 0), 48u);
    QCOMPARE(RecordWord(*editor, 4), (1u << 1) | (1u << 16));
    QCOMPARE(RecordWord(*editor, 12), 100u);
    QCOMPARE(RecordWord(*editor, 16), 3u);
    QCOMPARE(RecordWord(*editor, 32), 100u);
    QCOMPARE(RecordWord(*editor, 36), 102u);
    QCOMPARE(RecordWord(*editor, 40), 100u);
    QCOMPARE(RecordWord(*editor, 44), 48u);
    // Bookmark 1 at 103 lies past the removed range and shifts back by three to 100; bookmark 2 at
    // 50 lies before it and stays.
    QCOMPARE(editor->Bookmark(1).Position, 100);
    QCOMPARE(editor->Bookmark(2).Position, 50);
}

void TestEditing::undoStorageDropsTheOldestRecordsBeyondTheLimit()
{
    // Four overwrite records of 34 bytes would take 136 bytes; with a limit of 100, three remain,
    // 3 × 34 = 102.
    auto editor = NewLoadedEditor(Counting(20));
    editor->SetMaxUndo(100);
    for (int i = 0; i < 4; ++i) {
        PlaceCursor(*editor, i, "h1");
        Type(*editor, QStringLiteral("f"));
    }
    QCOMPARE(editor->UndoStorage()->Size(), 102);
    QCOMPARE(editor->UndoStorage()->RecordCount(), 3);

    auto unlimited = NewLoadedEditor(Counting(20));
    // A limit of 0 keeps all four records, 4 × 34 = 136.
    unlimited->SetMaxUndo(0);
    for (int i = 0; i < 4; ++i) {
        PlaceCursor(*unlimited, i, "h1");
        Type(*unlimited, QStringLiteral("f"));
    }
    QCOMPARE(unlimited->UndoStorage()->Size(), 136);
}

// QTEST_MAIN supplies main, which runs every test slot; the moc include is needed because the
// Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestEditing)
#include "tst_editing.moc"
