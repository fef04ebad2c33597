// Counting marked bytes: the vector counts against a plain loop on every
// path, at the vector block edges and over two pieces, and "Marked k of n"
// kept right through edits and changes of the marked set.
#include "markedcounts.h"
#include "straysupport.h"

#include <QtTest>

Q_DECLARE_METATYPE(TByteScanPath)
Q_DECLARE_METATYPE(TByteSet)

namespace {

// Builds a byte set from inclusive ranges, so {{11, 12}} adds bytes 11 and 12; each bound is cast
// to std::uint8_t before AddRange.
TByteSet SetOf(std::initializer_list<std::pair<int, int>> ranges)
{
    TByteSet set{};
    for (const auto &[first, last] : ranges)
        set.AddRange(std::uint8_t(first), std::uint8_t(last));
    return set;
}

// Marks the control bytes other than 10 and 13, plus 127 to 255. Line feed, carriage return and
// printable ASCII 32 to 126 stay unmarked, while tab (9) is marked.
const TByteSet DefaultMarked = SetOf({{0, 9}, {11, 12}, {14, 31}, {127, 255}});

// Reference count over the half-open range [from, to), adding each Contains result as 0 or 1; when
// from is not below to the loop does not run and the count is 0.
std::size_t PlainCount(const QByteArray &bytes, qsizetype from, qsizetype to, const TByteSet &set)
{
    std::size_t count = 0;
    for (qsizetype i = from; i < to; ++i)
        count += set.Contains(std::uint8_t(bytes[i]));
    return count;
}

// n and every k of the document agree with a plain loop.
void VerifyMarkedCounts(const TMarkedCounts &counts, const TTestDocument &document)
{
    const QByteArray bytes = document.Bytes();
    const TDocumentSpans spans = document.Spans();
    QCOMPARE(counts.Total(), PlainCount(bytes, 0, bytes.size(), counts.Set()));
    // Running count of marked bytes before pos. A marked byte at pos gets index before + 1, so
    // with marked bytes at 0 and 2 the byte at 2 is number 2 and byte 1 has no index.
    std::uint64_t before = 0;
    for (qsizetype pos = 0; pos < bytes.size(); ++pos) {
        const bool marked = counts.Set().Contains(std::uint8_t(bytes[pos]));
        QCOMPARE(counts.CountBefore(spans, std::size_t(pos)), before);
        QCOMPARE(counts.IndexAt(spans, std::size_t(pos)), marked ? std::optional(before + 1) : std::nullopt);
        before += marked;
    }
    // One past the end holds no byte, so it has no index.
    QCOMPARE(counts.IndexAt(spans, bytes.size()), std::nullopt);
}

} // namespace

class TestMarkedCounts : public QObject {
    Q_OBJECT

private slots:
    void countMatchesAPlainLoop_data();
    void countMatchesAPlainLoop();
    void twoPieceCountAgreesAtEverySplit();
    void markedKOfNFollowsEditsAndSetChanges();
};

void TestMarkedCounts::countMatchesAPlainLoop_data()
{
    QTest::addColumn<TByteScanPath>("path");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<TByteSet>("set");
    // A fixed seed keeps the random rows the same on each run.
    QRandomGenerator random(40);
    for (TByteScanPath path : {TByteScanPath::Table, TByteScanPath::Ssse3, TByteScanPath::Avx2}) {
        if (!ByteScanPathAvailable(path))
            continue;
        const int p = int(path);
        // Lengths around the 16-, 32- and 64-byte steps and the 255-step
        // batches of the byte-wide counters.
        for (int size : {0, 1, 15, 16, 17, 31, 32, 33, 63, 64, 65, 100, 16320, 16400})
            QTest::addRow("%d: random, %d", p, size) << path << RandomBytes(random, size) << DefaultMarked;
        // Every one of 40000 bytes is marked, so the count must equal the length across many
        // 255-step batches.
        QTest::addRow("%d: all marked", p) << path << QByteArray(40000, '\x80') << DefaultMarked;
        QTest::addRow("%d: every value marked", p) << path << RandomBytes(random, 3000) << SetOf({{0, 255}});
        QTest::addRow("%d: nothing marked", p) << path << RandomBytes(random, 3000) << TByteSet{};
        QTest::addRow("%d: one value", p) << path << RandomBytes(random, 3000, "ab\xE9") << SetOf({{0xE9, 0xE9}});
    }
}

void TestMarkedCounts::countMatchesAPlainLoop()
{
    QFETCH(TByteScanPath, path);
    QFETCH(QByteArray, data);
    QFETCH(TByteSet, set);
    const qsizetype size = data.size();
    // Starts and ends are taken off the block edges. For short data to can fall below from or
    // below zero: with size 1 and from 3, to is -4, the expected count is 0, and to is clamped to
    // 0 before the call.
    for (qsizetype from : {qsizetype(0), qsizetype(1), qsizetype(3)}) {
        for (qsizetype to : {size, size - 1, size - 5}) {
            const std::size_t expected = from < to ? PlainCount(data, from, to, set) : 0;
            QCOMPARE(CountInByteClass(path, BytesOf(data), std::size_t(from), std::size_t(std::max<qsizetype>(to, 0)), set),
                     expected);
        }
    }
}

void TestMarkedCounts::twoPieceCountAgreesAtEverySplit()
{
    QRandomGenerator random(41);
    const QByteArray bytes = RandomBytes(random, 150);
    // Splits run from 0 to 150 inclusive, so one piece is empty at each end. The ranges cover the
    // whole, each piece alone, a range across the split and a single byte.
    for (qsizetype split = 0; split <= bytes.size(); ++split) {
        const TTestDocument document(bytes, split);
        for (auto [from, to] : {std::pair<qsizetype, qsizetype>{0, 150}, {0, split}, {split, 150}, {7, 140}, {40, 41}})
            QCOMPARE(CountInByteClass(document.Spans(), std::size_t(from), std::size_t(to), DefaultMarked),
                     PlainCount(bytes, from, to, DefaultMarked));
    }
}

void TestMarkedCounts::markedKOfNFollowsEditsAndSetChanges()
{
    QRandomGenerator random(42);
    for (std::size_t target : {std::size_t(1), std::size_t(7), TBlockIndex<std::uint64_t>::TargetBlock}) {
        TTestDocument document(RandomBytes(random, 600, "ab\r\n\x01\x80\xFF"), 250);
        TMarkedCounts counts(target);
        counts.Build(document.Spans(), DefaultMarked);
        VerifyMarkedCounts(counts, document);
        for (int edit = 0; edit < 60; ++edit) {
            const int size = int(document.Size());
            // pos lies in [0, size] and oldCount never reaches past the end, and new bytes are 0
            // to 24 long, so the edits include pure inserts, pure deletions and empty ones.
            const int pos = random.bounded(size + 1);
            const int oldCount = random.bounded(std::min(size - pos, 20) + 1);
            const QByteArray newBytes = RandomBytes(random, random.bounded(25), "ab\x01\x80\xFF");
            document.Replace(pos, oldCount, newBytes);
            // Edit takes the spans after Replace plus the old and new lengths at pos, so it must
            // follow the Replace it describes.
            counts.Edit(document.Spans(), std::size_t(pos), std::size_t(oldCount), std::size_t(newBytes.size()));
            VerifyMarkedCounts(counts, document);
        }
        // A change of marked set goes through Build again; afterwards only 'a' is marked.
        counts.Build(document.Spans(), SetOf({{'a', 'a'}}));
        VerifyMarkedCounts(counts, document);
    }
}

QTEST_APPLESS_MAIN(TestMarkedCounts)
#include "tst_markedcounts.moc"
