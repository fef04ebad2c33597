// "Prev" and "Next" of the main window: the nearest marked byte before or
// after the cursor, never the byte under it, without wrapping; the cursor
// keeps its field, the selection goes and the control takes the focus only
// when a byte was found.
#include "configuration.h"
#include "hexeditor.h"
#include "testsupport.h"
#include "hexmemorystream.h"
#include "mainwindow.h"

#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>
#include <vector>

namespace {

// The default layout of 16 bytes per row: hex digits from column 2, the
// characters from column 35; data rows from row 2.
constexpr int BytesPerRow = 16;

// Maps a byte position to its grid cell in the default layout: k is the column within the row, the
// hex field takes two columns per byte from column 2 and the character field one per byte from
// column 35. For example, pos 70 gives k = 6 and row 70 / 16 + 2 = 6, so the cell is (14, 6) in
// the hex field or (41, 6) in the character field.
TGridCoord Cell(int pos, bool inCharField)
{
    const int k = pos % BytesPerRow;
    return {inCharField ? k + 2 * BytesPerRow + 3 : 2 * k + 2, pos / BytesPerRow + 2};
}

// size bytes of 'a' (not marked by default) with 0x01 (marked) at the
// given positions.
void LoadData(THexEditor &editor, int size, const QList<int> &marked)
{
    // Every position in marked must lie in 0..size-1; a position listed twice is simply set twice.
    QByteArray bytes(size, 'a');
    for (int pos : marked)
        bytes[pos] = 0x01;
    LoadBytes(editor, bytes);
}

} // namespace



// Each data row builds, shows and drops its own main window, so no cursor, selection or focus
// carries over from one row to the next.
class TestPrevNext : public QObject {
    Q_OBJECT

    QTemporaryDir FDir;

private slots:
    // Runs once for the whole class, before any row, so each form built later reads its settings
    // from the paths under FDir.
    void initTestCase()
    {
        // sorvane.ini with the default marked set, in a folder of our own.
        QVERIFY(FDir.isValid());
        QVERIFY(QDir().mkpath(FDir.filePath(QStringLiteral("bin"))));
        SetConfigPlaces(TConfigPlaces{FDir.filePath(QStringLiteral("bin/sorvane")), FDir.filePath(QStringLiteral("config"))});
        // A flash time of 0 turns off Qt's cursor blinking, so the CaretVisible check does not
        // depend on the moment it runs.
        QApplication::setCursorFlashTime(0);
    }

    // Passing std::nullopt undoes the SetConfigPlaces call made in initTestCase.
    void cleanupTestCase() { SetConfigPlaces(std::nullopt); }

    // A size of 0 loads nothing, so the marked list must be empty; start and expected are byte
    // positions, and inCharField picks the field the cursor starts in and must stay in.
    void buttonMovesToTheNearestMarkedByte_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("size");
        QTest::addColumn<QList<int>>("marked");
        QTest::addColumn<bool>("insertMode");
        QTest::addColumn<int>("start");
        QTest::addColumn<bool>("inCharField");
        QTest::addColumn<int>("selEnd"); // -1: no selection
        QTest::addColumn<int>("expected"); // -1: nothing found
        const QString prev = QStringLiteral("Prev");
        const QString next = QStringLiteral("Next");
        const bool hex = false;
        const bool chars = true;
        // With no data the cursor sits on position 0 and there is nothing to find in either
        // direction.
        QTest::newRow("Next on empty data") << next << 0 << QList<int>{} << false << 0 << hex << -1 << -1;
        QTest::newRow("Prev on empty data") << prev << 0 << QList<int>{} << false << 0 << chars << -1 << -1;
        // Positions 4, 5 and 6 are all marked, but the cursor is on 5, so Next must land on 6 and
        // Prev on 4.
        QTest::newRow("Next skips the marked byte under the cursor")
            << next << 100 << QList<int>{4, 5, 6} << false << 5 << hex << -1 << 6;
        QTest::newRow("Prev skips the marked byte under the cursor")
            << prev << 100 << QList<int>{4, 5, 6} << false << 5 << hex << -1 << 4;
        QTest::newRow("Prev on the first byte") << prev << 100 << QList<int>{0} << false << 0 << hex << -1 << -1;
        QTest::newRow("Next on the last byte") << next << 100 << QList<int>{50, 99} << false << 99 << hex << -1 << -1;
        QTest::newRow("Prev reaches the first byte") << prev << 100 << QList<int>{0} << false << 60 << hex << -1 << 0;
        QTest::newRow("Next reaches the last byte") << next << 100 << QList<int>{99} << false << 0 << hex << -1 << 99;
        // The only marked byte, 10, lies before the start at 20, so Next finds nothing rather than
        // going round to it.
        QTest::newRow("Next does not wrap") << next << 100 << QList<int>{10} << false << 20 << hex << -1 << -1;
        QTest::newRow("Prev does not wrap") << prev << 100 << QList<int>{90} << false << 20 << hex << -1 << -1;
        QTest::newRow("Next keeps the character field")
            << next << 100 << QList<int>{70} << false << 3 << chars << -1 << 70;
        QTest::newRow("Prev keeps the character field")
            << prev << 100 << QList<int>{2, 70} << false << 50 << chars << -1 << 2;
        // In insert mode the cursor can stand on position 100, one past the last byte of the 100
        // bytes; Cell(100) gives column 2 on row 8. Prev from there must find 99, the nearer of 97
        // and 99.
        QTest::newRow("insert mode: Prev from the append position finds the last byte")
            << prev << 100 << QList<int>{97, 99} << true << 100 << hex << -1 << 99;
        QTest::newRow("insert mode: Next from the append position")
            << next << 100 << QList<int>{97, 99} << true << 100 << chars << -1 << -1;
        // The cursor at 10 with the selection reaching 20; finding 40 must leave SelCount at 0.
        QTest::newRow("found: the selection is dropped") << next << 100 << QList<int>{40} << false << 10 << hex << 20 << 40;
        QTest::newRow("nothing found: the selection stays")
            << prev << 100 << QList<int>{40} << false << 10 << chars << 20 << -1;
        // 16 * 3000 bytes make 3000 rows, so the target 40007 lies on row 2502, far below a first
        // screen; in the character field its cell is (42, 2502).
        QTest::newRow("Next several screens away")
            << next << 16 * 3000 << QList<int>{16 * 2500 + 7} << false << 16 << chars << -1 << 16 * 2500 + 7;
        // The start 47984 is the first byte of the last row (row 3001), and the only marked byte,
        // 9, is on the first row.
        QTest::newRow("Prev several screens away")
            << prev << 16 * 3000 << QList<int>{9} << false << 16 * 2999 << hex << -1 << 9;
    }

    void buttonMovesToTheNearestMarkedByte()
    {
        QFETCH(QString, button);
        QFETCH(int, size);
        QFETCH(QList<int>, marked);
        QFETCH(bool, insertMode);
        QFETCH(int, start);
        QFETCH(bool, inCharField);
        QFETCH(int, selEnd);
        QFETCH(int, expected);

        TForm1 form;
        form.show();
        // The window must be active before clicking, because the test then compares
        // QApplication::focusWidget() against the button or the editor.
        QVERIFY(QTest::qWaitForWindowActive(&form));
        THexEditor *editor = form.HexEditor1;
        if (size > 0)
            LoadData(*editor, size, marked);
        // Insert mode is set before the move, because only in insert mode can the cursor reach the
        // append position used by two of the rows.
        editor->SetInsertMode(insertMode);
        const TGridCoord startCell = Cell(start, inCharField);
        editor->MoveColRow(startCell.X, startCell.Y, true, true);
        // Confirms that the move took effect, because the nothing-found branch compares the cell
        // after the click against startCell.
        QCOMPARE((TGridCoord{editor->Col(), editor->Row()}), startCell);
        if (selEnd >= 0)
            editor->SetSelEnd(selEnd);
        // Taken after the selection is made, so the nothing-found branch can check that the click
        // left it as it was.
        const int selCount = editor->SelCount();

        // Button2 is the Prev button and Button3 the Next button.
        QPushButton *pushButton = button == QLatin1String("Prev") ? form.Button2 : form.Button3;
        QTest::mouseClick(pushButton, Qt::LeftButton);

        // Nothing found: the cell, the selection and the focus, which the click gave to the
        // button, all stay where they were.
        if (expected < 0) {
            QCOMPARE((TGridCoord{editor->Col(), editor->Row()}), startCell);
            QCOMPARE(editor->SelCount(), selCount);
            QCOMPARE(QApplication::focusWidget(), pushButton);
            return;
        }
        // Found: the position, the cell in the same field as the start, an empty selection and the
        // focus on the editor are all required.
        QCOMPARE(editor->GetCursorPos(), expected);
        QCOMPARE((TGridCoord{editor->Col(), editor->Row()}), Cell(expected, inCharField));
        QCOMPARE(editor->SelCount(), 0);
        QCOMPARE(QApplication::focusWidget(), editor);
        // The found byte is in view, with the caret on it.
        const TRect r = editor->CellRect(editor->Col(), editor->Row());
        QVERIFY(r.Left + r.Bottom != 0);
        // The caret is expected at the top-left corner of the found cell's rectangle.
        QCOMPARE(editor->CaretPos(), QPoint(r.Left, r.Top));
        QVERIFY(editor->CaretVisible());
        QCOMPARE(editor->CaretInCharField(), inCharField);
    }
};

// The test class is declared in this .cpp with Q_OBJECT, so its moc output is included here.
QTEST_MAIN(TestPrevNext)
#include "tst_prevnext.moc"
