// Find: the finder over the document's two pieces (matches across the join,
// both directions, ignoring case, stopping), and the find bar in the window
// (text and hex, Enter and Shift+Enter, going round, the count, none found).
#include "application.h"
#include "bytefinder.h"
#include "findbar.h"
#include "hexeditor.h"
#include "mainwindow.h"
#include "windowtestbase.h"

#include <QLineEdit>
#include <QTest>

namespace {

// The text split into two pieces at the join, as the document's gap does.
struct TSplit {
    std::string Text;
    std::size_t Join;
    // Splits Text at Join into two spans that point into Text without copying, so the TSplit must
    // outlive them; a Join of 0 or Text.size() leaves one piece empty.
    TDocumentSpans Spans() const
    {
        const auto *data = reinterpret_cast<const std::uint8_t *>(Text.data());
        return {TByteSpan{data, Join}, TByteSpan{data + Join, Text.size() - Join}};
    }
};

} // namespace

class TestFind : public TWindowTestBase {
    Q_OBJECT

private slots:
    void init() { StartWindowTest(); }
    void cleanup() { EndWindowTest(); }

    void findsEveryMatchWhereverThePiecesJoin_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<bool>("ignoreCase");
        QTest::addColumn<QList<int>>("matches");
        // In the 23-byte text, x lies at 3, 11 and 20; ignoring case, xyz also matches xYz at 11.
        // The whole-text row has an extra o, which makes it one byte longer than the text, so it
        // never matches.
        QTest::newRow("one byte") << "x" << false << QList<int>{3, 11, 20};
        QTest::newRow("several bytes") << "xyz" << false << QList<int>{3, 20};
        QTest::newRow("case ignored") << "XYZ" << true << QList<int>{3, 11, 20};
        QTest::newRow("case kept") << "XYZ" << false << QList<int>{};
        QTest::newRow("the whole text") << "abcxyzdefghxYzijklmnoxyz" << false << QList<int>{};
        QTest::newRow("absent") << "q" << false << QList<int>{};
    }
    void findsEveryMatchWhereverThePiecesJoin()
    {
        QFETCH(QString, pattern);
        QFETCH(bool, ignoreCase);
        QFETCH(QList<int>, matches);
        const std::string text = "abcxyzdefghxYzijklmnxyz";
        const TFindPattern find{pattern.toStdString(), ignoreCase};
        // Every place of the join, so that each match lies across it once.
        for (std::size_t join = 0; join <= text.size(); ++join) {
            const TSplit split{text, join};
            QList<int> forward;
            // Each forward search starts one past the last match, so overlapping matches would
            // still be found; a negative Pos ends the loop.
            for (std::ptrdiff_t at = FindForward(split.Spans(), 0, find).Pos; at >= 0;
                 at = FindForward(split.Spans(), std::size_t(at) + 1, find).Pos)
                forward << int(at);
            QCOMPARE(forward, matches);
            QList<int> backward;
            // Searches backward from the end and then from each match's start, prepending each
            // match so the list comes out ascending like the forward one.
            for (std::ptrdiff_t at = FindBackward(split.Spans(), text.size(), find).Pos; at >= 0;
                 at = FindBackward(split.Spans(), std::size_t(at), find).Pos)
                backward.prepend(int(at));
            QCOMPARE(backward, matches);
            // A limit of 100 is above every row's count, so CountMatches must agree with the
            // number of matches listed.
            QCOMPARE(CountMatches(split.Spans(), find, 100).Count, std::size_t(matches.size()));
        }
    }

    void aLongSearchReportsProgressAndCanBeStopped()
    {
        // More than two slices of bytes with no b in them; the callback lets the search go on
        // while searched is at most kFindSlice, so the search must report twice and then stop,
        // with Pos -1.
        const std::string text(kFindSlice * 2 + 100, 'a');
        const TSplit split{text, text.size() / 3};
        int reports = 0;
        const TFindResult stopped = FindForward(split.Spans(), 0, {"b", false}, [&](std::size_t searched) {
            ++reports;
            return searched <= kFindSlice;
        });
        QVERIFY(stopped.Stopped);
        QCOMPARE(stopped.Pos, std::ptrdiff_t(-1));
        QCOMPARE(reports, 2);
        // A callback that refuses at once must stop the backward search too.
        QVERIFY(FindBackward(split.Spans(), text.size(), {"b", false}, [](std::size_t) { return false; }).Stopped);
    }

    void theFindBarFindsTextAndHexBothWaysAndGoesRound()
    {
        // In these 20 bytes, Two lies at 4..6, a three-byte sequence at 7..9 and two at 17..19.
        OpenWindow(QByteArray("one Two\xE2\x80\x8B three two", 20));
        TFindBar &bar = *FForm->FindBar1;
        QTest::keyClick(&Editor(), Qt::Key_F, Qt::ControlModifier);
        QVERIFY(bar.isVisible());
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(bar.Edit()));

        QTest::keyClicks(bar.Edit(), QStringLiteral("two"));
        QTest::keyClick(bar.Edit(), Qt::Key_Return);
        QCOMPARE(Editor().SelFirst(), 4); // "Two": case is ignored
        QCOMPARE(Editor().SelLast(), 6);
        QCOMPARE(bar.Result(), QStringLiteral("At 0x4; 2 matches"));
        // Enter goes on forward to 17, then wraps round to 4 and notes the wrap; Shift+Enter goes
        // backward and wraps round to 17.
        QTest::keyClick(bar.Edit(), Qt::Key_Return);
        QCOMPARE(Editor().SelFirst(), 17);
        QTest::keyClick(bar.Edit(), Qt::Key_Return);
        QCOMPARE(Editor().SelFirst(), 4);
        QVERIFY(bar.Result().endsWith(QStringLiteral("(went round to the top)")));
        QTest::keyClick(bar.Edit(), Qt::Key_Return, Qt::ShiftModifier);
        QCOMPARE(Editor().SelFirst(), 17);

        bar.SetHexMode(true);
        bar.SetText(QStringLiteral("E2 80 8B"));
        QTest::keyClick(bar.Edit(), Qt::Key_Return);
        QCOMPARE(Editor().SelFirst(), 7);
        QCOMPARE(Editor().SelLast(), 9);

        // An incomplete hex byte is refused with a hint; a pattern that is not found says so and
        // leaves the previous selection in place.
        bar.SetText(QStringLiteral("E2 8"));
        QTest::keyClick(bar.Edit(), Qt::Key_Return);
        QCOMPARE(bar.Result(), QStringLiteral("Not hex bytes: write them as E2 80 8B"));
        bar.SetText(QStringLiteral("FF FE"));
        QTest::keyClick(bar.Edit(), Qt::Key_Return);
        QCOMPARE(bar.Result(), QStringLiteral("Not found"));
        QCOMPARE(Editor().SelFirst(), 7); // the last match stays selected

        // Escape closes the bar and gives the keys back to the data.
        QTest::keyClick(bar.Edit(), Qt::Key_Escape);
        QVERIFY(bar.isHidden());
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(&Editor()));
    }

    void f6GoesRoundThePanesThatShow()
    {
        OpenWindow(QByteArray("a\x01", 2));
        QWidget *tree = FForm->findChild<QWidget *>(QStringLiteral("InventoryTree"));
        // F6 moves focus only between panes that show: with the editor alone it stays put; with
        // the tree and find bar shown it goes editor, tree, find field, and back to the editor.
        QTest::keyClick(&Editor(), Qt::Key_F6); // nothing else shows
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(&Editor()));
        FForm->ToggleInventory();
        FForm->FindBar1->show();
        QTest::keyClick(&Editor(), Qt::Key_F6);
        QCOMPARE(QApplication::focusWidget(), tree);
        QTest::keyClick(tree, Qt::Key_F6);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(FForm->FindBar1->Edit()));
        QTest::keyClick(FForm->FindBar1->Edit(), Qt::Key_F6);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(&Editor()));
    }
};

int main(int argc, char **argv)
{
    // The application object and its title exist before the window tests open a main window.
    TApplication application(argc, argv);
    application.SetTitle(QStringLiteral("Sorvane"));
    TestFind test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_find.moc"
