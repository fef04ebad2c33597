// The marking mode on documents held in memory, in both modes and with the
// document cut into its two pieces anywhere: the units found forwards and
// backwards, their count and index, the column rule, and the pieces a
// front-to-back reader hands in.
#include "inventorytally.h"
#include "markingmode.h"

#include <QTest>
#include <algorithm>

namespace {

TDocumentSpans Split(const QByteArray &bytes, std::size_t at)
{
    const auto *data = reinterpret_cast<const std::uint8_t *>(bytes.constData());
    return {TByteSpan{data, at}, TByteSpan{data + at, std::size_t(bytes.size()) - at}};
}

TByteSet DefaultMarked()
{
    TByteSet set = TByteSet::All();
    set.RemoveRange(0x20, 0x7E);
    set.Remove('\n');
    set.Remove('\r');
    return set;
}

} // namespace

class TestMarkingMode : public QObject {
    Q_OBJECT

private slots:
    void units_data()
    {
        QTest::addColumn<bool>("utf8");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QList<int>>("starts");   // of the marked units
        QTest::addColumn<int>("lastColumn");      // of the last byte, on its line

        const QByteArray mixed = "a\x93" "b\xC2\xA0" "c\xE2\x80\x94\x01\xE0\x80z";
        QTest::newRow("bytes") << false << mixed << QList<int>{1, 3, 4, 6, 7, 8, 9, 10, 11} << 13;
        // UTF-8: the no-break space and the control are marked, the em dash
        // is not; E0 80 is an overlong form and a stray continuation byte.
        QTest::newRow("utf-8") << true << mixed << QList<int>{1, 3, 9, 10, 11} << 10;
        QTest::newRow("utf-8, byte-order marks")
            << true << QByteArray("\xEF\xBB\xBFx\xEF\xBB\xBF\ny") << QList<int>{4} << 1;
        QTest::newRow("utf-8, clean") << true << QByteArray("\xD0\xBF\xD1\x80\n\xD0\xB8") << QList<int>{} << 1;
    }
    void units()
    {
        QFETCH(bool, utf8);
        QFETCH(QByteArray, content);
        QFETCH(QList<int>, starts);
        QFETCH(int, lastColumn);
        TMarkingMode mode;
        mode.SetEncoding(utf8 ? TEncoding::Utf8 : TEncoding::Bytes);
        mode.SetMarkedBytes(DefaultMarked());
        const std::size_t size = std::size_t(content.size());
        const std::size_t lineStart = std::size_t(content.lastIndexOf('\n') + 1);
        for (std::size_t at = 0; at <= size; ++at) {
            const TDocumentSpans spans = Split(content, at);
            mode.Rebuild(spans);
            QCOMPARE(mode.Total(), std::uint64_t(starts.size()));
            QList<int> forwards, backwards;
            for (std::ptrdiff_t pos = mode.FindNext(spans, 0); pos >= 0; pos = mode.FindNext(spans, std::size_t(pos) + 1))
                forwards << int(pos);
            for (std::ptrdiff_t pos = mode.FindPrevious(spans, size); pos >= 0; pos = mode.FindPrevious(spans, std::size_t(pos)))
                backwards.prepend(int(pos));
            QCOMPARE(forwards, starts);
            QCOMPARE(backwards, starts);
            for (int i = 0; i < starts.size(); ++i) {
                QCOMPARE(mode.IndexAt(spans, std::size_t(starts[i])), std::uint64_t(i + 1));
                QVERIFY(mode.UnitAt(spans, std::size_t(starts[i])).Marked);
            }
            QCOMPARE(mode.Column(spans, lineStart, size - 1), std::uint64_t(lastColumn));

            // Read in pieces: cut, find and count as the command line does.
            QList<int> found;
            std::size_t from = 0;
            const std::size_t cut = mode.CutBeforeLastUnit(spans, false);
            for (TMarkUnit unit = mode.FindMarkedUnit(spans, 0, cut, {}); unit.Length > 0;
                 unit = mode.FindMarkedUnit(spans, from, cut, {})) {
                found << int(unit.Start);
                from = unit.Start + unit.Length;
                QCOMPARE(unit.Value, mode.UnitAt(spans, unit.Start).Value);
            }
            QCOMPARE(found, starts.mid(0, int(std::count_if(starts.begin(), starts.end(),
                                                            [&](int s) { return std::size_t(s) < cut; }))));
            QCOMPARE(mode.CountMarked(spans, 0, size, {}), std::size_t(starts.size()));
        }
    }

    // A byte-order mark at the start of a piece is marked unless the piece
    // starts the document.
    // A large document counted in steps ends with the counts of one that is
    // counted at once; an edit before the last step starts the steps again.
    void countsBuiltInStepsEqualThoseBuiltAtOnce_data()
    {
        QTest::addColumn<bool>("utf8");
        QTest::addColumn<int>("step");
        QTest::addColumn<bool>("editMidway");
        for (const bool utf8 : {false, true}) {
            const QByteArray mode = utf8 ? "UTF-8" : "bytes";
            QTest::newRow(mode + ", a block per step") << utf8 << 1 << false;
            QTest::newRow(mode + ", 100 KB per step") << utf8 << 100000 << false;
            QTest::newRow(mode + ", all in one step") << utf8 << (1 << 30) << false;
            QTest::newRow(mode + ", edited midway") << utf8 << 100000 << true;
        }
    }
    void countsBuiltInStepsEqualThoseBuiltAtOnce()
    {
        QFETCH(bool, utf8);
        QFETCH(int, step);
        QFETCH(bool, editMidway);
        QByteArray content;
        for (int i = 0; content.size() < 400000; ++i)
            content += i % 7 ? QByteArray("plain words\n") : QByteArray("a\x01 b\xC2\xA0" "c \x93\n");
        const auto configure = [utf8](TMarkingMode &mode) {
            mode.SetEncoding(utf8 ? TEncoding::Utf8 : TEncoding::Bytes);
            mode.SetMarkedBytes(DefaultMarked());
        };
        TMarkingMode stepped;
        configure(stepped);
        TDocumentSpans spans = Split(content, 123457);
        stepped.BeginRebuild(spans);
        std::size_t counted = 0;
        int steps = 0;
        while (!stepped.CountsComplete()) {
            const std::size_t now = stepped.RebuildMore(spans, std::size_t(step));
            QVERIFY(now > counted);
            counted = now;
            if (editMidway && ++steps == 2) {
                content[5] = '\x02';
                content.insert(200000, "\x01\x01");
                spans = Split(content, 123457);
                stepped.Edit(spans, 200000, 0, 2);
                QVERIFY(!stepped.CountsComplete());
                counted = 0;
            }
        }
        QCOMPARE(counted, std::size_t(content.size()));
        TMarkingMode atOnce;
        configure(atOnce);
        atOnce.Rebuild(spans);
        QVERIFY(atOnce.Total() > 0);
        QCOMPARE(stepped.Total(), atOnce.Total());
        for (const std::size_t pos : {std::size_t(1), std::size_t(5), std::size_t(200000), std::size_t(content.size() - 3)})
            QCOMPARE(stepped.IndexAt(spans, pos), atOnce.IndexAt(spans, pos));
    }

    void piecesKnowWhereTheDocumentStarts()
    {
        const QByteArray content = "\xEF\xBB\xBFx";
        TMarkingMode mode;
        mode.SetEncoding(TEncoding::Utf8);
        mode.SetMarkedBytes(DefaultMarked());
        mode.UpdateRules();
        const TDocumentSpans spans = Split(content, 0);
        QCOMPARE(mode.FindMarkedUnit(spans, 0, 4, {true}).Length, std::size_t(0));
        const TMarkUnit later = mode.FindMarkedUnit(spans, 0, 4, {false});
        QCOMPARE(later.Length, std::size_t(3));
        QCOMPARE(mode.ValueName(later.Value), std::string("U+FEFF ZERO WIDTH NO-BREAK SPACE"));
        QCOMPARE(mode.CountMarked(spans, 0, 4, {false}), std::size_t(1));
        QCOMPARE(mode.CutBeforeLastUnit(spans, false), std::size_t(3));
        QCOMPARE(mode.CutBeforeLastUnit(spans, true), std::size_t(4));
    }

    // A bidi control left open on its line heads the inventory, however
    // rare; the same control closed is a value of its own, and Next with
    // that row selected steps through its kind only.
    void unterminatedBidiControlsComeFirstInTheInventory()
    {
        const QByteArray content = "a\xC2\xA0" "b\xC2\xA0" "c\xC2\xA0" "d\n"
                                   "x\xE2\x80\xAE" "y\xE2\x80\xAC\n"
                                   "z\xE2\x80\xAE" "w\n";
        TMarkingMode mode;
        mode.SetEncoding(TEncoding::Utf8);
        mode.SetMarkedBytes(DefaultMarked());
        for (std::size_t split = 0; split <= std::size_t(content.size()); ++split) {
            const TDocumentSpans spans = Split(content, split);
            mode.Rebuild(spans);
            TInventoryTally tally;
            tally.CountSlice(mode, spans, 0, std::size_t(content.size()));
            const std::vector<TTallyRow> rows = tally.Rows(mode);
            QCOMPARE(rows.size(), std::size_t(4));
            QCOMPARE(mode.ValueName(rows[0].Value), std::string("unterminated U+202E RIGHT-TO-LEFT OVERRIDE"));
            QCOMPARE(rows[0].First, std::size_t(21));
            QCOMPARE(mode.ValueName(rows[1].Value), std::string("U+00A0 NO-BREAK SPACE"));
            QCOMPARE(rows[1].Count, std::uint64_t(3));
            QCOMPARE(mode.FindNext(spans, 0, rows[0].Value), std::ptrdiff_t(21));
            QCOMPARE(mode.FindNext(spans, 0, TMarkValue::FromKey(rows[0].Value.Key())), std::ptrdiff_t(21));
            QCOMPARE(mode.FindPrevious(spans, std::size_t(content.size()) - 1, rows[2].Value.Char.CodePoint == 0x202E
                                                                                 ? rows[2].Value
                                                                                 : rows[3].Value),
                     std::ptrdiff_t(12));
        }
    }
};

QTEST_APPLESS_MAIN(TestMarkingMode)
#include "tst_markingmode.moc"
