// Where the cursor may stand, Seek, SelStart and SelEnd, and the coalesced
// selection notification of the hex editor control, driven through its
// public API (moves by MoveColRow, as the keyboard commands make them).
#include "hexeditor.h"
#include "testsupport.h"
#include "hexmemorystream.h"

#include <QtTest>
#include <climits>
#include <functional>
#include <memory>
#include <vector>

namespace {

// The default layout of 16 bytes per row: columns 2..33 hex digits, 34 the
// field separator, 35..50 characters; data rows from row 2.
constexpr int BytesPerRow = 16;
constexpr int SeparatorCol = 2 * BytesPerRow + 2;

// HexCell(19) is {8, 3} and CharCell(19) is {38, 3}: 19 % 16 = 3 gives the column offset, and 19 /
// 16 = 1 plus the two rows above the data gives row 3.
TGridCoord HexCell(int pos) { return {2 * (pos % BytesPerRow) + 2, pos / BytesPerRow + 2}; }
// The second digit of a byte lies one column right of its first digit.
TGridCoord SecondDigitCell(int pos) { return {HexCell(pos).X + 1, HexCell(pos).Y}; }
TGridCoord CharCell(int pos) { return {pos % BytesPerRow + SeparatorCol + 1, pos / BytesPerRow + 2}; }
// Lets one data row name a byte in either field, so a single test covers both fields.
TGridCoord Cell(int pos, bool inCharField) { return inCharField ? CharCell(pos) : HexCell(pos); }

void MoveTo(THexEditor &editor, TGridCoord cell)
{
    // Every move in these tests goes through this one call, so the rules checked below are those
    // that MoveColRow applies.
    editor.MoveColRow(cell.X, cell.Y, true, true);
}

} // namespace



class TestCursor : public QObject {
    Q_OBJECT

private slots:
    void movesFollowTheCursorRules_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("insertMode");
        QTest::addColumn<TGridCoord>("start");
        QTest::addColumn<TGridCoord>("target");
        QTest::addColumn<TGridCoord>("expected");
        // 20 bytes: row 3 holds bytes 16..19 and then nothing.
        QTest::newRow("a byte's second digit") << 20 << false << HexCell(3) << SecondDigitCell(7) << SecondDigitCell(7);
        QTest::newRow("a byte's character") << 20 << false << HexCell(3) << CharCell(18) << CharCell(18);
        // A target past the data puts the cursor on the last byte in the field the cursor started
        // from, not in the target's field: CharCell(22) from the hex field gives HexCell(19).
        QTest::newRow("past the end, from the hex field") << 20 << false << HexCell(3) << CharCell(22) << HexCell(19);
        QTest::newRow("past the end, from the character field")
            << 20 << false << CharCell(3) << HexCell(25) << CharCell(19);
        // Overwrite mode has no append position: byte 20 of a 20-byte document is refused like any
        // other byte past the end.
        QTest::newRow("append position refused in overwrite mode") << 20 << false << HexCell(3) << HexCell(20) << HexCell(19);
        QTest::newRow("insert mode: append position, first digit") << 20 << true << CharCell(3) << HexCell(20) << HexCell(20);
        QTest::newRow("insert mode: append position, character") << 20 << true << HexCell(3) << CharCell(20) << CharCell(20);
        // The append position has no second digit; the move ends on the append position in the
        // field the cursor started from, here the character field.
        QTest::newRow("insert mode: append position, second digit")
            << 20 << true << CharCell(3) << SecondDigitCell(20) << CharCell(20);
        // Past the append position the cursor stops at byte 20, the append position, in the field
        // it started from.
        QTest::newRow("insert mode: beyond the append position") << 20 << true << HexCell(3) << CharCell(23) << HexCell(20);
        // With 32 bytes the append position 32 opens row 4, which holds no data, and it can still
        // be reached.
        QTest::newRow("insert mode: append position on a row of its own")
            << 32 << true << HexCell(3) << HexCell(32) << HexCell(32);
        // The separator column on a data row is no cell for a key move, so the cursor stays on its
        // start cell.
        QTest::newRow("field separator by key is refused")
            << 40 << false << HexCell(3) << TGridCoord{SeparatorCol, 2} << HexCell(3);
        // On the last row column 34 lies past byte 19, so it counts as past the end and gives
        // CharCell(19) in the field the cursor started from.
        QTest::newRow("field separator of the last row") << 20 << false << CharCell(3) << TGridCoord{SeparatorCol, 3} << CharCell(19);
    }

    void movesFollowTheCursorRules()
    {
        QFETCH(int, size);
        QFETCH(bool, insertMode);
        QFETCH(TGridCoord, start);
        QFETCH(TGridCoord, target);
        QFETCH(TGridCoord, expected);
        auto editor = NewLoadedEditor(size, QSize(800, 400));
        editor->SetInsertMode(insertMode);
        MoveTo(*editor, start);
        // Checks that the start cell itself was accepted, so the move to the target begins from a
        // known cell.
        QCOMPARE((TGridCoord{editor->Col(), editor->Row()}), start);
        MoveTo(*editor, target);
        QCOMPARE((TGridCoord{editor->Col(), editor->Row()}), expected);
    }

    void emptyDataHoldsTheCursorOnlyInTheFirstCells_data()
    {
        QTest::addColumn<TGridCoord>("target");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("first digit") << HexCell(0) << true;
        QTest::newRow("first character") << CharCell(0) << true;
        // With no data only the first digit and the first character can hold the cursor; the
        // second digit, the next character and the separator are refused.
        QTest::newRow("second digit") << SecondDigitCell(0) << false;
        QTest::newRow("second character") << CharCell(1) << false;
        QTest::newRow("separator") << TGridCoord{SeparatorCol, 2} << false;
    }

    void emptyDataHoldsTheCursorOnlyInTheFirstCells()
    {
        QFETCH(TGridCoord, target);
        QFETCH(bool, accepted);
        auto editor = NewLoadedEditor(0, QSize(800, 400));
        // Start from the cell that the target is not.
        const TGridCoord other = target == CharCell(0) ? HexCell(0) : CharCell(0);
        MoveTo(*editor, other);
        QCOMPARE((TGridCoord{editor->Col(), editor->Row()}), other);
        MoveTo(*editor, target);
        // A refused move leaves the cursor on its start cell; in every row the cursor stays on
        // byte 0 with nothing selected.
        QCOMPARE((TGridCoord{editor->Col(), editor->Row()}), accepted ? target : other);
        QCOMPARE(editor->GetCursorPos(), 0);
        QCOMPARE(editor->SelCount(), 0);
    }

    void seekMovesByOriginAndKeepsTheField_data()
    {
        QTest::addColumn<bool>("inCharField");
        QTest::addColumn<int>("offset");
        QTest::addColumn<int>("origin");
        QTest::addColumn<int>("expected");
        // 100 bytes, the cursor on byte 30.
        QTest::newRow("from the start") << false << 50 << 0 << 50;
        // Results are clamped to the data: before byte 0 gives 0, and past the end gives 99, the
        // last byte.
        QTest::newRow("from the start, before the data") << false << -10 << 0 << 0;
        QTest::newRow("from the start, past the data") << true << 500 << 0 << 99;
        QTest::newRow("from the cursor") << true << 10 << 1 << 40;
        QTest::newRow("from the cursor, before the data") << false << -35 << 1 << 0;
        // Adding INT_MAX to the cursor byte 30 would overflow a plain int sum; the expected result
        // is still the clamped 99.
        QTest::newRow("from the cursor, no overflow") << false << INT_MAX << 1 << 99;
        QTest::newRow("from the end") << false << 0 << 2 << 99;
        // The end origin counts from the last byte, 99, not from the size 100, so offset -9 gives
        // 90.
        QTest::newRow("from the end, backwards") << true << -9 << 2 << 90;
        QTest::newRow("from the end, far backwards") << false << INT_MIN << 2 << 0;
        // An origin other than 0, 1 or 2 ignores the offset and returns the cursor's own byte, 30.
        QTest::newRow("other origin: the cursor's own byte") << true << 5 << 7 << 30;
    }

    void seekMovesByOriginAndKeepsTheField()
    {
        QFETCH(bool, inCharField);
        QFETCH(int, offset);
        QFETCH(int, origin);
        QFETCH(int, expected);
        auto editor = NewLoadedEditor(100, QSize(800, 400));
        MoveTo(*editor, Cell(30, inCharField));
        // Selecting bytes 30..35 first lets the last check show that Seek drops the selection.
        editor->SetSelEnd(35);
        QCOMPARE(editor->SelCount(), 6);
        QCOMPARE(editor->Seek(offset, origin), expected);
        QCOMPARE(editor->GetCursorPos(), expected);
        // Cell uses the field of the start cell, so this checks that Seek keeps the cursor in its
        // field.
        QCOMPARE((TGridCoord{editor->Col(), editor->Row()}), Cell(expected, inCharField));
        QCOMPARE(editor->SelCount(), 0);
    }

    void seekMovesFromTheSecondDigitToTheFirst()
    {
        auto editor = NewLoadedEditor(100, QSize(800, 400));
        MoveTo(*editor, SecondDigitCell(30));
        QCOMPARE(editor->Seek(12, 0), 12);
        // A cursor on a second digit lands on the first digit of the target byte.
        QCOMPARE((TGridCoord{editor->Col(), editor->Row()}), HexCell(12));
    }

    void seekOnEmptyDataChangesNothing_data()
    {
        QTest::addColumn<int>("offset");
        QTest::addColumn<int>("origin");
        QTest::newRow("from the start") << 0 << 0;
        QTest::newRow("from the cursor") << 1 << 1;
        QTest::newRow("from the end") << 0 << 2;
        QTest::newRow("other origin") << 0 << 7;
    }

    void seekOnEmptyDataChangesNothing()
    {
        QFETCH(int, offset);
        QFETCH(int, origin);
        auto editor = NewLoadedEditor(0, QSize(800, 400));
        MoveTo(*editor, CharCell(0));
        // On empty data Seek returns -1 for each origin tried and leaves the cursor where it was.
        QCOMPARE(editor->Seek(offset, origin), -1);
        QCOMPARE((TGridCoord{editor->Col(), editor->Row()}), CharCell(0));
        QCOMPARE(editor->GetCursorPos(), 0);
    }

    void selStartAndSelEndWrites_data()
    {
        QTest::addColumn<int>("bytesPerUnit");
        QTest::addColumn<QString>("property");
        QTest::addColumn<int>("value");
        QTest::addColumn<TSelection>("expected");
        QTest::addColumn<int>("cursor");
        // 40 bytes, the cursor on byte 8, bytes 2..8 selected before.
        QTest::newRow("end after the cursor") << 1 << "SelEnd" << 20 << TSelection{8, 20, 8, 20} << 8;
        QTest::newRow("end before the cursor") << 1 << "SelEnd" << 3 << TSelection{3, 8, 8, 3} << 8;
        QTest::newRow("end on the cursor") << 1 << "SelEnd" << 8 << TSelection{8, 8, 8, 8} << 8;
        QTest::newRow("end -1 only drops the selection") << 1 << "SelEnd" << -1 << TSelection{-1, -1, 8, 8} << 8;
        // With units of 4 bytes the end grows to the end of its unit: 20 lies in 20..23, so Last
        // is 23 and bytes 8..23, 16 in all, are selected.
        QTest::newRow("end in units of 4") << 4 << "SelEnd" << 20 << TSelection{8, 23, 8, 23} << 8;
        // 37 lies in the unit 36..39, which ends at the last of the 40 bytes, so Last is 39.
        QTest::newRow("end in units of 4, limited to the data") << 4 << "SelEnd" << 37 << TSelection{8, 39, 8, 39} << 8;
        // SelStart moves the cursor to the value and drops any selection, as the cursor check at
        // the end shows.
        QTest::newRow("start moves the cursor and drops the selection")
            << 1 << "SelStart" << 30 << TSelection{-1, -1, 30, 30} << 30;
        QTest::newRow("start on the last byte") << 1 << "SelStart" << 39 << TSelection{-1, -1, 39, 39} << 39;
    }

    void selStartAndSelEndWrites()
    {
        QFETCH(int, bytesPerUnit);
        QFETCH(QString, property);
        QFETCH(int, value);
        QFETCH(TSelection, expected);
        QFETCH(int, cursor);
        auto editor = NewLoadedEditor(40, QSize(800, 400));
        editor->SetBytesPerUnit(bytesPerUnit);
        // The cursor is put on byte 8 in the character field and SelEnd 2 then selects 2..8, the
        // state every row starts from.
        MoveTo(*editor, CharCell(8));
        editor->SetSelEnd(2);
        if (property == QLatin1String("SelEnd"))
            editor->SetSelEnd(value);
        else
            editor->SetSelStart(value);
        QCOMPARE(SelectionOf(*editor), expected);
        // SelCount is 0 without a selection and Last - First + 1 otherwise: First 8 and Last 20
        // give 13.
        QCOMPARE(editor->SelCount(), expected.First < 0 ? 0 : expected.Last - expected.First + 1);
        QCOMPARE((TGridCoord{editor->Col(), editor->Row()}), CharCell(cursor));
    }

    void invalidSelStartAndSelEndChangeNothing_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<QString>("property");
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("message");
        const QString start = QStringLiteral("Invalid selection start");
        const QString end = QStringLiteral("Invalid selection end");
        // SelStart must name an existing byte, so -1, the size and any value on empty data are
        // refused; SelEnd also accepts -1, so only values below -1 or at the size are refused.
        QTest::newRow("start before the data") << 40 << "SelStart" << -1 << start;
        QTest::newRow("start past the data") << 40 << "SelStart" << 40 << start;
        QTest::newRow("start on empty data") << 0 << "SelStart" << 0 << start;
        QTest::newRow("end below -1") << 40 << "SelEnd" << -2 << end;
        QTest::newRow("end past the data") << 40 << "SelEnd" << 40 << end;
        QTest::newRow("end on empty data") << 0 << "SelEnd" << 0 << end;
    }

    void invalidSelStartAndSelEndChangeNothing()
    {
        QFETCH(int, size);
        QFETCH(QString, property);
        QFETCH(int, value);
        QFETCH(QString, message);
        auto editor = NewLoadedEditor(size, QSize(800, 400));
        // Empty data has no byte to select, so those rows start without a selection.
        if (size > 0) {
            MoveTo(*editor, HexCell(10));
            editor->SetSelEnd(12);
        }
        const TSelection before = SelectionOf(*editor);
        const TGridCoord cell{editor->Col(), editor->Row()};
        QCOMPARE(ErrorOf([&] {
                     if (property == QLatin1String("SelEnd"))
                         editor->SetSelEnd(value);
                     else
                         editor->SetSelStart(value);
                 }),
                 message);
        // A refused write raises its message and leaves both the selection and the cursor cell as
        // they were.
        QCOMPARE(SelectionOf(*editor), before);
        QCOMPARE((TGridCoord{editor->Col(), editor->Row()}), cell);
    }

    void keyMoveDropsTheSelection()
    {
        auto editor = NewLoadedEditor(40, QSize(800, 400));
        MoveTo(*editor, HexCell(10));
        editor->SetSelEnd(20);
        // Bytes 10..20 inclusive are 11 bytes.
        QCOMPARE(editor->SelCount(), 11);
        MoveTo(*editor, HexCell(11)); // neither Shift nor the left button is down
        QCOMPARE(editor->SelCount(), 0);
        // After the key move the selection start reports the cursor byte 11 and nothing is
        // selected.
        QCOMPARE(editor->SelStart(), 11);
    }

    void selectionChangeIsReportedOncePerBurst()
    {
        auto editor = NewLoadedEditor(300, QSize(800, 400));
        int reports = 0;
        editor->OnSelectionChanged = [&](QObject *sender) {
            QCOMPARE(sender, editor.get());
            ++reports;
        };
        // Draining events first lets any report that loading left behind arrive, so the count
        // starts from zero.
        QCoreApplication::processEvents();
        reports = 0;

        // Many changes in one operation: one report, after it.
        for (int pos = 0; pos < 200; pos += 7)
            editor->Seek(pos, 0);
        editor->SetSelEnd(250);
        // Reports wait for the event loop, so none arrives while the changes are being made.
        QCOMPARE(reports, 0);
        QCoreApplication::processEvents();
        QCOMPARE(reports, 1);
        QCoreApplication::processEvents();
        // A second pass delivers nothing more, which shows the whole burst became one report.
        QCOMPARE(reports, 1);

        // The next operation is reported again.
        editor->Seek(5, 0);
        QCoreApplication::processEvents();
        QCOMPARE(reports, 2);

        // Changes made while no handler is assigned are consumed, not saved
        // up for a handler assigned later.
        auto handler = editor->OnSelectionChanged;
        editor->OnSelectionChanged = nullptr;
        editor->Seek(6, 0);
        QCoreApplication::processEvents();
        editor->OnSelectionChanged = handler;
        QCoreApplication::processEvents();
        QCOMPARE(reports, 2);
    }

    void noSelectionChangeIsCountedWhileStoredSettingsAreApplied()
    {
        auto editor = NewLoadedEditor(300, QSize(800, 400));
        int reports = 0;
        editor->OnSelectionChanged = [&](QObject *) { ++reports; };
        QCoreApplication::processEvents();
        reports = 0;
        // BeginLoading puts the editor into the state for applying stored settings; Seek and
        // SetSelEnd still act and select 40..60, 21 bytes, yet no report is delivered.
        editor->BeginLoading();
        editor->Seek(40, 0);
        editor->SetSelEnd(60);
        QCoreApplication::processEvents();
        QCOMPARE(reports, 0);
        QCOMPARE(editor->SelCount(), 21);
    }
};

QTEST_MAIN(TestCursor)
#include "tst_cursor.moc"
