// The main window's status line and inventory panel on a small text with
// stray bytes: what they show, how they follow edits, the messages of Next
// and Prev, F3 going round, the step-through of one value, and figures that
// are never cut.
#include "application.h"
#include "configuration.h"
#include "dialogs.h"
#include "documentstatistics.h"
#include "hexeditor.h"
#include "inventorypanel.h"
#include "mainwindow.h"
#include "statusline.h"
#include "windowtestbase.h"

#include <QAbstractButton>
#include <QAction>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QScreen>
#include <QRegularExpression>
#include <functional>
#include <QPushButton>
#include <QToolButton>
#include <QTest>
#include <QTreeWidget>
#include <unicode/ucnv.h>

namespace {

// Line 1 "Hi<TAB>!" CRLF, line 2 0x93 "q" LF, line 3 ESC 0x93 "z".
// Marked: 2 (TAB), 6 (0x93), 9 (ESC), 10 (0x93).
const QByteArray kText("Hi\t!\r\n\x93q\n\x1B\x93z", 12);

// The name the status line and the inventory give byte 0x93 while this short text is read through
// Windows-1252; many expected rows and fields below are built from it.
const QString kQuote = QStringLiteral("0x93 LEFT DOUBLE QUOTATION MARK in Windows-1252");

// Reads the tree's top-level rows in display order and joins their three columns with " | ",
// giving strings such as "0x09 TAB | 1 | 1:3" for name, count and first line:column.
QStringList RowTexts(const TInventoryPanel &panel)
{
    QStringList rows;
    QTreeWidget *tree = panel.Tree();
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *item = tree->topLevelItem(i);
        rows << item->text(0) + " | " + item->text(1) + " | " + item->text(2);
    }
    return rows;
}

// Calls back for each paint of the widget it filters.
class TPaintSpy : public QObject {
public:
    explicit TPaintSpy(std::function<void()> painted) : FPainted(std::move(painted)) {}

protected:
    // Returns false, so every event, paint included, still reaches the widget; the spy only
    // watches.
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            FPainted();
        return false;
    }

private:
    std::function<void()> FPainted;
};

// Sends each character as one key click; the tests pass hex digits, two of which make one byte in
// the editor's hex field.
void Type(QWidget *widget, const QString &keys)
{
    for (const QChar key : keys)
        QTest::keyClick(widget, key.toLatin1());
}

} // namespace

// Each test starts from a window opened on kText through the base class, whose MoveTo, Status,
// Editor and FForm the tests use.
class TestStatusLine : public TWindowTestBase {
    Q_OBJECT

private slots:
    void init()
    {
        StartWindowTest();
        // namesBytesThroughTheDetectedCodePage calls OpenWindow again with other bytes, replacing
        // the kText opened here.
        OpenWindow(kText);
    }
    void cleanup() { EndWindowTest(); }

    void showsThePositionTheByteAndItsMarkedIndex_data()
    {
        QTest::addColumn<int>("pos");
        QTest::addColumn<QString>("position");
        QTest::addColumn<QString>("byte");
        QTest::addColumn<QString>("marked");
        QTest::newRow("first byte") << 0 << "0x0 (0)  Ln 1, Col 1" << "0x48 LATIN CAPITAL LETTER H" << "Marked – of 4";
        QTest::newRow("a tab") << 2 << "0x2 (2)  Ln 1, Col 3" << "[controls] 0x09 TAB" << "Marked 1 of 4";
        QTest::newRow("the LF of a CRLF") << 5 << "0x5 (5)  Ln 1, Col 6" << "0x0A LINE FEED" << "Marked – of 4";
        QTest::newRow("a Windows-1252 quote") << 6 << "0x6 (6)  Ln 2, Col 1" << "[nonascii] " + kQuote << "Marked 2 of 4";
        QTest::newRow("escape") << 9 << "0x9 (9)  Ln 3, Col 1" << "[controls] 0x1B ESCAPE" << "Marked 3 of 4";
        QTest::newRow("last marked byte") << 10 << "0xA (10)  Ln 3, Col 2" << "[nonascii] " + kQuote << "Marked 4 of 4";
        QTest::newRow("last byte") << 11 << "0xB (11)  Ln 3, Col 3" << "0x7A LATIN SMALL LETTER Z"
                                   << "Marked – of 4";
    }
    // The fields that do not depend on the cursor are checked on every row: the LF at 5 belongs to
    // the CRLF, so only the LF at 8 counts alone, giving 1 LF and 1 CRLF.
    void showsThePositionTheByteAndItsMarkedIndex()
    {
        QFETCH(int, pos);
        QFETCH(QString, position);
        QFETCH(QString, byte);
        QFETCH(QString, marked);
        MoveTo(pos);
        QCOMPARE(Status().PositionText(), position);
        QCOMPARE(Status().ByteText(), byte);
        QCOMPARE(Status().MarkedText(), marked);
        QCOMPARE(Status().LineEndText(), QStringLiteral("Mixed: 1 LF, 1 CRLF"));
        QCOMPARE(Status().ModeText(), QStringLiteral("Overwrite"));
        QCOMPARE(Status().ModifiedText(), QStringLiteral("Unmodified"));
    }

    // In the last row the bytes are CR, CR, LF, LF, LF: a lone CR at 0, a CRLF at 1 and 2, and
    // single LFs at 3 and 4.
    void namesTheDocumentsLineEnds_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("LF") << QByteArray("a\nb\n") << "LF";
        QTest::newRow("CRLF") << QByteArray("a\r\nb") << "CRLF";
        QTest::newRow("CR") << QByteArray("a\rb\r") << "CR";
        QTest::newRow("none") << QByteArray("ab") << "No line ends";
        QTest::newRow("all three") << QByteArray("\r\r\n\n\n") << "Mixed: 2 LF, 1 CRLF, 1 CR";
    }
    void namesTheDocumentsLineEnds()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        LoadBytes(Editor(), bytes);
        QCoreApplication::processEvents();
        QCOMPARE(Status().LineEndText(), text);
    }

    void followsEditsModeAndModifiedState()
    {
        // Overwrite 'H' with 0x93 in the hex field: one more marked byte.
        MoveTo(0);
        Type(&Editor(), QStringLiteral("93"));
        QCoreApplication::processEvents();
        QCOMPARE(Editor().Data(0), 0x93);
        QCOMPARE(Status().ModifiedText(), QStringLiteral("Modified"));
        // Typing moved the cursor on, so it is brought back to 0 before the fields for that byte
        // are read.
        MoveTo(0);
        QCOMPARE(Status().MarkedText(), QStringLiteral("Marked 1 of 5"));
        QCOMPARE(Status().ByteText(), "[nonascii] " + kQuote);

        // Insert a line feed before the '!': one more line, and one more LF.
        QTest::keyClick(&Editor(), Qt::Key_Insert);
        QCoreApplication::processEvents();
        QCOMPARE(Status().ModeText(), QStringLiteral("Insert"));
        MoveTo(3);
        Type(&Editor(), QStringLiteral("0a"));
        QCoreApplication::processEvents();
        QCOMPARE(Editor().DataSize(), 13);
        QCOMPARE(Status().LineEndText(), QStringLiteral("Mixed: 2 LF, 1 CRLF"));
        MoveTo(4);
        QCOMPARE(Status().PositionText(), QStringLiteral("0x4 (4)  Ln 2, Col 1"));
        MoveTo(11);
        QCOMPARE(Status().MarkedText(), QStringLiteral("Marked 5 of 5"));
    }

    // Next from 3 finds the 0x93 at 6 and Prev from 6 the TAB at 2; from 10 or 11 nothing marked
    // follows and from 2 or 0 nothing marked comes before, so the cursor stays where it is and the
    // message says so.
    void nextAndPrevSayWhenTheyFindNothing_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<bool>("forward");
        QTest::addColumn<int>("end");
        QTest::addColumn<QString>("message");
        QTest::newRow("next finds one") << 3 << true << 6 << "";
        QTest::newRow("prev finds one") << 6 << false << 2 << "";
        QTest::newRow("next from the last marked byte") << 10 << true << 10 << "No marked byte after the cursor";
        QTest::newRow("next from the last byte") << 11 << true << 11 << "No marked byte after the cursor";
        QTest::newRow("prev from the first marked byte") << 2 << false << 2 << "No marked byte before the cursor";
        QTest::newRow("prev from offset 0") << 0 << false << 0 << "No marked byte before the cursor";
    }
    void nextAndPrevSayWhenTheyFindNothing()
    {
        QFETCH(int, start);
        QFETCH(bool, forward);
        QFETCH(int, end);
        QFETCH(QString, message);
        MoveTo(start);
        (forward ? FForm->Button3 : FForm->Button2)->click();
        QCoreApplication::processEvents();
        QCOMPARE(Editor().GetCursorPos(), end);
        QCOMPARE(Status().Message(), message);
        // The message stays until the cursor moves.
        MoveTo(end == 3 ? 4 : 3);
        QCOMPARE(Status().Message(), QString());
    }

    // Each marked value appears once, with its count and first line:column: 0x93 twice, first at 6
    // (2:1), then TAB at 1:3 and ESC at 3:1. QTRY_COMPARE waits because the rows may only arrive
    // after the panel shows and after each edit.
    void inventoryListsMarkedValuesByCountWithFirstOccurrence()
    {
        QVERIFY(FForm->InventoryPanel1->isHidden());
        QTest::keyClick(&Editor(), Qt::Key_F9);
        QVERIFY(FForm->InventoryPanel1->isVisible());
        QTRY_COMPARE(RowTexts(*FForm->InventoryPanel1),
                     (QStringList{kQuote + " | 2 | 2:1", "0x09 TAB | 1 | 1:3", "0x1B ESCAPE | 1 | 3:1"}));

        // An edit counts again: 'H' becomes ESC, which ties 0x93 and sorts first.
        MoveTo(0);
        Type(&Editor(), QStringLiteral("1b"));
        QTRY_COMPARE(RowTexts(*FForm->InventoryPanel1),
                     (QStringList{"0x1B ESCAPE | 2 | 1:1", kQuote + " | 2 | 2:1", "0x09 TAB | 1 | 1:3"}));

        // The status line's button hides the panel again.
        FForm->StatusLine1->InventoryButton()->click();
        QVERIFY(FForm->InventoryPanel1->isHidden());
    }

    // A document that surely looks like Windows-1251 has its bytes named
    // through that code page, in the status line and the inventory; the
    // short kText, a weak guess, keeps Windows-1252 and Latin-1 (above).
    void namesBytesThroughTheDetectedCodePage()
    {
        // ICU converts the text from UTF-8 to Windows-1251; a buffer of the UTF-8 size is big
        // enough because a single-byte code page never needs more bytes than UTF-8 does, and
        // resize trims it to the length ucnv_convert returns.
        const QString text = QStringLiteral("Вчера вечером мы долго гуляли по городу, смотрели на реку и "
                                            "разговаривали о книгах, которые прочитали этим летом. Потом мы "
                                            "пили чай на веранде и слушали, как шумит дождь.\n");
        const QByteArray utf8 = text.toUtf8();
        QByteArray russian(utf8.size(), '\0');
        UErrorCode error = U_ZERO_ERROR;
        russian.resize(ucnv_convert("windows-1251", "UTF-8", russian.data(), int32_t(russian.size()),
                                    utf8.constData(), int32_t(utf8.size()), &error));
        QVERIFY(U_SUCCESS(error));
        // Opening again replaces kText with these bytes, and the encoding hint must name
        // Windows-1251 for the byte names that follow to be correct.
        OpenWindow(russian);
        QVERIFY2(Status().EncodingHintText().startsWith(QStringLiteral("Looks like Windows-1251")),
                 qPrintable(Status().EncodingHintText()));
        MoveTo(0);
        QCOMPARE(Status().ByteText(), QStringLiteral("[nonascii] 0xC2 CYRILLIC CAPITAL LETTER VE in Windows-1251"));
        QTest::keyClick(&Editor(), Qt::Key_F9);
        // Waits until there are rows, then looks for one row by its full text, printing every row
        // if it is missing.
        QTRY_VERIFY(!RowTexts(*FForm->InventoryPanel1).isEmpty());
        QVERIFY2(RowTexts(*FForm->InventoryPanel1)
                     .contains(QStringLiteral("0xE5 CYRILLIC SMALL LETTER IE in Windows-1251 | 9 | 1:3")),
                 qPrintable(RowTexts(*FForm->InventoryPanel1).join(QLatin1Char('\n'))));
    }

    void theDockClosesByItsButtonComesBackWithF9AndMovesUnderTheData()
    {
        TInventoryPanel &panel = *FForm->InventoryPanel1;
        QAction *inventoryItem = nullptr;
        // The menu action is found by its label; whatever follows the tab is its shortcut text, so
        // only the part before it is matched.
        for (QAction *action : FForm->findChildren<QAction *>())
            if (action->text().startsWith(QStringLiteral("&Inventory\t")))
                inventoryItem = action;
        QVERIFY(inventoryItem);
        QTest::keyClick(&Editor(), Qt::Key_F9);
        QVERIFY(panel.isVisible());
        QVERIFY(inventoryItem->isChecked());
        QTRY_VERIFY(FForm->Statistics()->InventoryReady());
        // Choosing a row sets a value filter shown in the status line; closing the panel must
        // clear it.
        panel.Tree()->setCurrentItem(panel.Tree()->topLevelItem(0));
        QVERIFY(!Status().FilterText().isEmpty());

        // Its own close button: everything that shows it follows, and its
        // filter ends with it.
        panel.findChild<QAbstractButton *>(QStringLiteral("qt_dockwidget_closebutton"))->click();
        QVERIFY(panel.isHidden());
        QVERIFY(!inventoryItem->isChecked());
        QVERIFY(!Status().InventoryButton()->isChecked());
        QCOMPARE(Status().FilterText(), QString());

        QTest::keyClick(&Editor(), Qt::Key_F9);
        QVERIFY(panel.isVisible());
        QVERIFY(Status().InventoryButton()->isChecked());
        QTRY_COMPARE(panel.Tree()->topLevelItemCount(), 3);

        // Under the data, inside the screen, the data above it.
        const QRect area = FForm->screen()->availableGeometry();
        FForm->PlaceInventory(Qt::BottomDockWidgetArea);
        QCOMPARE(qobject_cast<QMainWindow *>(panel.parentWidget())->dockWidgetArea(&panel), Qt::BottomDockWidgetArea);
        QVERIFY(panel.isVisible());
        QVERIFY(area.contains(FForm->frameGeometry()));
        // In window coordinates, the panel's top edge must lie at or below the editor's bottom
        // edge; QTRY_VERIFY gives the layout time to settle.
        QTRY_VERIFY(panel.mapTo(FForm.get(), QPoint(0, 0)).y() >= Editor().mapTo(FForm.get(), QPoint(0, Editor().height())).y());
    }

    void theRowsFollowEditsAndKeepTheirOrderWhileOneIsInUse()
    {
        FForm->ToggleInventory();
        QTreeWidget *tree = FForm->InventoryPanel1->Tree();
        QTRY_COMPARE(tree->topLevelItemCount(), 3);
        tree->setCurrentItem(tree->topLevelItem(1)); // TAB: F3 steps through it
        // The first 0x93 becomes ESC: the counts change, the order stays.
        MoveTo(6);
        // Byte 6 becomes ESC: 0x93 drops to one, first now at 10 (3:2), and ESC rises to two,
        // first at 6 (2:1), yet ESC keeps the last row because TAB is selected.
        Type(&Editor(), QStringLiteral("1b"));
        QTRY_COMPARE(RowTexts(*FForm->InventoryPanel1),
                     (QStringList{kQuote + " | 1 | 3:2", "0x09 TAB | 1 | 1:3", "0x1B ESCAPE | 2 | 2:1"}));
        // The last 0x93 goes: its row goes, no stale row stays.
        MoveTo(10);
        // 0x41 replaces the 0x93 at 10, the last one left, so its row goes and two values remain,
        // with the TAB selection kept through the rebuild.
        Type(&Editor(), QStringLiteral("41"));
        QTRY_COMPARE(RowTexts(*FForm->InventoryPanel1), (QStringList{"0x09 TAB | 1 | 1:3", "0x1B ESCAPE | 2 | 2:1"}));
        QCOMPARE(FForm->InventoryPanel1->findChild<QLabel *>(QStringLiteral("InventorySummary"))->text(),
                 QStringLiteral("2 marked values"));
        // SelectedValue is null when no row is chosen; here it must still be the TAB row, value
        // 0x09.
        QCOMPARE(FForm->InventoryPanel1->SelectedValue()->Byte, std::uint8_t(0x09));
        // A click chooses a row but leaves the keyboard in the data.
        QCOMPARE(tree->focusPolicy(), Qt::NoFocus);
    }

    // The cursor starts at 11 so that Return on the 0x93 row visibly moves it to the first
    // occurrence at 6. With that row chosen, F3 visits only 0x93: from 6 to 10, then it stays at
    // 10 with the offer to wrap, and Shift+F3 goes back to 6.
    void aRowLeadsToItsFirstOccurrenceAndF3StepsThroughItsValue()
    {
        FForm->ToggleInventory();
        QTreeWidget *tree = FForm->InventoryPanel1->Tree();
        QTRY_COMPARE(tree->topLevelItemCount(), 3);
        MoveTo(11);
        tree->setFocus();
        tree->setCurrentItem(tree->topLevelItem(0)); // 0x93
        QTest::keyClick(tree, Qt::Key_Return);
        QCOMPARE(Editor().GetCursorPos(), 6);

        QTest::keyClick(&Editor(), Qt::Key_F3);
        QCOMPARE(Editor().GetCursorPos(), 10);
        QTest::keyClick(&Editor(), Qt::Key_F3);
        QCOMPARE(Editor().GetCursorPos(), 10);
        QCOMPARE(Status().Message(), QStringLiteral("No byte 0x93 after the cursor \u2014 F3 again starts from the top"));
        QCOMPARE(Status().FilterText(), QStringLiteral("F3: only %1 (Esc: all)").arg(kQuote));
        QTest::keyClick(&Editor(), Qt::Key_F3, Qt::ShiftModifier);
        QCOMPARE(Editor().GetCursorPos(), 6);

        // Escape in the panel clears its selection: F3 finds every marked byte.
        QTest::keyClick(tree, Qt::Key_Escape);
        QVERIFY(!FForm->InventoryPanel1->SelectedValue());
        QCOMPARE(Status().FilterText(), QString());
        // With no filter, F3 from 6 stops at the ESC at 9, the next marked byte of any value.
        QTest::keyClick(&Editor(), Qt::Key_F3);
        QCOMPARE(Editor().GetCursorPos(), 9);
    }

    // Forward from 10 or 11 the wrap lands on 2, the first marked byte; backward from 2 it lands
    // on 10, the last one.
    void f3AtTheLastFindingSaysSoAndASecondF3GoesRound_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<bool>("forward");
        QTest::addColumn<int>("wrappedTo");
        QTest::addColumn<QString>("message");
        const QString after = QStringLiteral("No marked byte after the cursor \u2014 F3 again starts from the top");
        const QString before =
            QStringLiteral("No marked byte before the cursor \u2014 Shift+F3 again starts from the bottom");
        QTest::newRow("F3 at the last marked byte") << 10 << true << 2 << after;
        QTest::newRow("F3 at the last byte") << 11 << true << 2 << after;
        QTest::newRow("Shift+F3 at the first marked byte") << 2 << false << 10 << before;
    }
    void f3AtTheLastFindingSaysSoAndASecondF3GoesRound()
    {
        QFETCH(int, start);
        QFETCH(bool, forward);
        QFETCH(int, wrappedTo);
        QFETCH(QString, message);
        // Shift picks the backward direction, so each row uses the same key for all three presses.
        const Qt::KeyboardModifiers shift = forward ? Qt::NoModifier : Qt::ShiftModifier;
        MoveTo(start);
        QTest::keyClick(&Editor(), Qt::Key_F3, shift);
        QCoreApplication::processEvents();
        QCOMPARE(Editor().GetCursorPos(), start);
        QCOMPARE(Status().Message(), message);
        QTest::keyClick(&Editor(), Qt::Key_F3, shift);
        QCoreApplication::processEvents();
        QCOMPARE(Editor().GetCursorPos(), wrappedTo);
        // Moving away withdraws the offer: the next F3 at the end says so again.
        MoveTo(start);
        QTest::keyClick(&Editor(), Qt::Key_F3, shift);
        QCOMPARE(Editor().GetCursorPos(), start);
    }

    // At the default width, with the hint shown and figures at their widest,
    // every figure shows whole, or has moved to the status line's tooltip.
    void noFigureIsEverCut_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("752 px") << 752;
        QTest::newRow("500 px") << 500;
        QTest::newRow("1200 px") << 1200;
    }
    // Six million bytes of 'a' with four bytes replaced every 997 from offset 100, alternating LF
    // CR and CR LF before a two-byte UTF-8 sequence, so the document holds lone LFs, lone CRs and
    // CRLFs together with UTF-8 text.
    void noFigureIsEverCut()
    {
        QFETCH(int, width);
        // UTF-8 text read in Bytes mode raises the hint; mixed line ends and
        // a large offset make the figures long.
        QByteArray bytes(6000000, 'a');
        for (int i = 100; i < bytes.size(); i += 997)
            bytes.replace(i, 4, (i / 997) % 2 ? "\r\n\xC3\xA9" : "\n\r\xC3\xA9");
        LoadBytes(Editor(), bytes);
        FForm->resize(width, FForm->height());
        QCoreApplication::processEvents();
        // The last offset, 5999999, gives the position figure its longest text.
        MoveTo(5999999);
        QVERIFY(!Status().EncodingHintText().isEmpty());
        int shown = 0;
        for (const char *name : {"PositionField", "MarkedField", "LineEndField", "ModeField", "ModifiedField"}) {
            const auto *field = Status().findChild<QLabel *>(QLatin1String(name));
            QVERIFY(field);
            // A hidden field must have its text in HiddenFieldsText; a shown one must have room
            // for its whole text and end inside the status line.
            if (field->isHidden()) {
                QVERIFY2(Status().HiddenFieldsText().contains(field->text()), name);
                continue;
            }
            ++shown;
            QVERIFY2(field->contentsRect().width() >= field->fontMetrics().horizontalAdvance(field->text()),
                     qPrintable(QStringLiteral("%1 is cut: %2").arg(QLatin1String(name), field->text())));
            QVERIFY2(field->geometry().right() <= Status().contentsRect().right(), name);
        }
        QVERIFY(Status().findChild<QLabel *>(QStringLiteral("PositionField"))->isVisible());
        // Only at 1200 px must all five fields show; at narrower widths some may be hidden.
        if (width >= 1200)
            QCOMPARE(shown, 5);
    }

    // A document of three slices and more, with marked values on both sides
    // of the slice edges; an edit makes a value disappear or appear, with
    // the counts ready, while the lines and marked units are counted, or
    // while the inventory is. The panel and the marked total then equal a
    // count from scratch.
    void theInventoryEqualsAFreshCountAfterEdits_data()
    {
        // Each of the five edits runs in three phases: once all counts are ready, during line
        // counting, and during inventory counting. With slice the size of one counting slice, the
        // edits hit slice + 7 (the only 0x02), 5 (a new 0x03), 3 * slice - 5 (a 0x93 turned into
        // 0x01), 2 * slice + 1 (the A0 of the C2 A0 pair) and slice - 1 (the first byte of the E2
        // 80 8B sequence).
        QTest::addColumn<bool>("utf8");
        QTest::addColumn<int>("pos");
        QTest::addColumn<QByteArray>("typed"); // hex digits, overwriting
        QTest::addColumn<QString>("when");
        const int slice = int(TDocumentStatistics::SliceBytes);
        for (const QString &when : {QStringLiteral("ready"), QStringLiteral("lines"), QStringLiteral("inventory")}) {
            const QByteArray tag = when.toLatin1();
            QTest::newRow("bytes: the only 0x02 goes, " + tag) << false << slice + 7 << QByteArray("61") << when;
            QTest::newRow("bytes: a 0x03 comes, " + tag) << false << 5 << QByteArray("03") << when;
            QTest::newRow("bytes: the last 0x93 becomes a 0x01, " + tag) << false << 3 * slice - 5 << QByteArray("01") << when;
            QTest::newRow("UTF-8: the only no-break space goes, " + tag) << true << 2 * slice + 1 << QByteArray("20") << when;
            QTest::newRow("UTF-8: the zero-width space across a slice edge breaks, " + tag)
                << true << slice - 1 << QByteArray("41") << when;
        }
    }
    void theInventoryEqualsAFreshCountAfterEdits()
    {
        QFETCH(bool, utf8);
        QFETCH(int, pos);
        QFETCH(QByteArray, typed);
        QFETCH(QString, when);
        const int slice = int(TDocumentStatistics::SliceBytes);
        const int size = 3 * slice + 4096;
        // The base document: 'a' with a space every 64 bytes, a 0x01 at 100, a 0x02 just past the
        // first slice edge, a three-byte sequence across that edge, a two-byte one at the second
        // edge, and 0x93 at 3 * slice - 5 and 3 * slice + 9, on both sides of the third edge.
        QByteArray bytes(size, 'a');
        for (int i = 64; i < size; i += 64)
            bytes[i] = ' ';
        bytes[100] = '\x01';
        bytes[slice + 7] = '\x02';
        bytes.replace(slice - 1, 3, "\xE2\x80\x8B", 3);     // ZERO WIDTH SPACE over the first edge
        bytes.replace(2 * slice, 2, "\xC2\xA0", 2);         // NO-BREAK SPACE between ASCII letters
        bytes[3 * slice - 5] = '\x93';
        bytes[3 * slice + 9] = '\x93';
        TDocumentStatistics &statistics = *FForm->Statistics();
        if (utf8)
            FForm->ToggleEncoding();
        FForm->ToggleInventory();
        const auto edit = [&] {
            MoveTo(pos);
            for (const char digit : typed)
                QTest::keyClick(&Editor(), digit);
        };
        // The edit comes between two slices of the named counting.
        bool edited = false;
        const QString counting = when == QLatin1String("lines") ? QStringLiteral("Counting lines")
                                                                : QStringLiteral("Counting the inventory");
        const QMetaObject::Connection between =
            connect(&statistics, &TDocumentStatistics::CountingProgressed, this, [&] {
                const TDocumentStatistics::TCounting now = statistics.Counting();
                if (!edited && when != QLatin1String("ready") && now.What.startsWith(counting) && now.Percent > 0) {
                    edited = true;
                    edit();
                }
            });
        LoadBytes(Editor(), bytes);
        QTRY_VERIFY_WITH_TIMEOUT(statistics.InventoryReady() && statistics.CountsReady(), 20000);
        if (!edited) {
            // If nothing was edited during counting, the row must be a ready one; a lines or
            // inventory row whose phase never reported progress fails here.
            QCOMPARE(when, QStringLiteral("ready"));
            edit();
            edited = true;
            // Until the count after the edit is ready, the rows from before
            // it are shown as out of date, not as the document's.
            QCoreApplication::processEvents();
            QVERIFY(FForm->InventoryPanel1->findChild<QLabel *>(QStringLiteral("InventorySummary"))
                        ->text()
                        .startsWith(QStringLiteral("Counting")));
            // While the new count is pending, the first row's count column must be painted with
            // the palette's disabled text brush.
            QTreeWidgetItem *row = FForm->InventoryPanel1->Tree()->topLevelItem(0);
            QCOMPARE(row->foreground(1), FForm->InventoryPanel1->palette().brush(QPalette::Disabled, QPalette::Text));
        }
        // Disconnected before the second wait, because the handler captures locals by reference
        // and the connection would otherwise outlive this function.
        disconnect(between);
        QTRY_VERIFY_WITH_TIMEOUT(statistics.InventoryReady() && statistics.CountsReady(), 20000);
        QCoreApplication::processEvents();

        // A second statistics object on the same editor, given the window's encoding and marked
        // set, counts the edited document from scratch; its rows, marked total and line count are
        // the reference values.
        TDocumentStatistics fresh(&Editor());
        fresh.Marking().SetEncoding(statistics.Marking().Encoding());
        fresh.SetMarkedSet(statistics.Marking().MarkedBytes());
        fresh.SetInventoryWanted(true);
        QTRY_VERIFY_WITH_TIMEOUT(fresh.InventoryReady() && fresh.CountsReady(), 20000);
        QStringList expected;
        for (const TInventoryLine &row : fresh.Inventory())
            expected << QStringLiteral("%1 | %2 | %3:%4")
                            .arg(QString::fromStdString(row.Name))
                            .arg(row.Count)
                            .arg(row.First.Line)
                            .arg(row.First.Column);
        QCOMPARE(RowTexts(*FForm->InventoryPanel1), expected);
        QCOMPARE(FForm->InventoryPanel1->findChild<QLabel *>(QStringLiteral("InventorySummary"))->text(),
                 QStringLiteral("%1 marked values").arg(expected.size()));
        QCOMPARE(statistics.MarkedTotal(), fresh.MarkedTotal());
        QCOMPARE(statistics.LineCount(), fresh.LineCount());
    }

    void aLargeLoadShowsTheDataAtOnceAndCountsAfter()
    {
        const int slice = int(TDocumentStatistics::SliceBytes);
        const int size = 3 * slice + 10;
        // Three slices and ten more bytes, with a 0x01 at 1 and another at size - 2; the spy
        // records whether the viewport painted at any moment while the counts were not ready.
        QByteArray bytes(size, 'a');
        bytes[1] = '\x01';
        bytes[size - 2] = '\x01';
        TDocumentStatistics &statistics = *FForm->Statistics();
        bool paintedWhileCounting = false;
        TPaintSpy spy([&] { paintedWhileCounting = paintedWhileCounting || !statistics.CountsReady(); });
        Editor().viewport()->installEventFilter(&spy);

        LoadBytes(Editor(), bytes);
        // The bytes are in and shown; the counts are not there yet, and the
        // figures that need them say so rather than show a wrong number.
        QCOMPARE(Editor().DataSize(), size);
        QVERIFY(!statistics.CountsReady());
        QCoreApplication::processEvents();
        QVERIFY(Status().PositionText().endsWith(QStringLiteral("Ln \u2026, Col \u2026")));
        QVERIFY2(QRegularExpression(QStringLiteral("^Counting marked bytes\u2026 \\d+ %$")).match(Status().MarkedText()).hasMatch(),
                 qPrintable(Status().MarkedText()));
        QCOMPARE(Status().LineEndText(), QStringLiteral("Line ends \u2026"));
        // Go to: an offset at once, a line once the lines are counted.
        QVERIFY(FForm->GoToText(QStringLiteral("1:2")).startsWith(QStringLiteral("The lines are still being counted")));
        QCOMPARE(FForm->GoToText(QStringLiteral("0x10")), QString());
        QCOMPARE(Editor().GetCursorPos(), 0x10);
        // The viewport must have painted at least once before the counts were ready, so showing
        // the data does not wait for the counting.
        QTRY_VERIFY(paintedWhileCounting);
        QTRY_VERIFY_WITH_TIMEOUT(statistics.CountsReady(), 20000);
        MoveTo(1);
        // With the counts in, offset 1 holds the first of the two 0x01 bytes, and since there is
        // no CR or LF anywhere the document has no line ends.
        QCOMPARE(Status().MarkedText(), QStringLiteral("Marked 1 of 2"));
        QCOMPARE(Status().PositionText(), QStringLiteral("0x1 (1)  Ln 1, Col 2"));
        QCOMPARE(Status().LineEndText(), QStringLiteral("No line ends"));
    }

    void aLargeDocumentIsCountedInSlices()
    {
        // Two slices and more; the first 0x93 lies in the second one.
        const int size = int(TDocumentStatistics::SliceBytes) + 4096;
        QByteArray bytes(size, 'a');
        bytes[100] = '\x01';
        bytes[size - 10] = '\x93';
        bytes[size - 5] = '\x93';
        LoadBytes(Editor(), bytes);
        FForm->ToggleInventory();
        // The 0x01 at 100 is column 101 of the single line, and the first 0x93, at size - 10, is
        // column size - 9; 0x93 comes first with two occurrences against one.
        QTRY_COMPARE(RowTexts(*FForm->InventoryPanel1),
                     (QStringList{kQuote + QStringLiteral(" | 2 | 1:%1").arg(size - 9),
                                  "0x01 START OF HEADING | 1 | 1:101"}));
    }
};

int main(int argc, char **argv)
{
    // As in the other test program, the application object is created and titled before the test
    // object exists.
    TApplication application(argc, argv);
    application.SetTitle(QStringLiteral("Sorvane"));
    TestStatusLine test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_statusline.moc"
