// The byte histogram and the inventory of marked bytes against plain loops,
// over random data, at the 16-byte steps and over two pieces.
#include "inventory.h"
#include "straysupport.h"

#include <QtTest>

namespace {

// Reference histogram built by a direct loop. The cast to std::uint8_t maps each char, signed or
// not, to an index from 0 to 255, so bytes at 0x80 and above land in the upper buckets.
TByteHistogram PlainHistogram(const QByteArray &bytes)
{
    // Empty braces zero all 256 counts before the loop adds to them.
    TByteHistogram histogram{};
    for (char byte : bytes)
        ++histogram[std::uint8_t(byte)];
    return histogram;
}

// Each int is cast to std::uint8_t, so callers pass values from 0 to 255.
TByteSet SetOf(std::initializer_list<int> values)
{
    TByteSet set{};
    for (int value : values)
        set.Add(std::uint8_t(value));
    return set;
}

} // namespace

class TestHistogram : public QObject {
    Q_OBJECT

private slots:
    void histogramMatchesAPlainLoop_data();
    void histogramMatchesAPlainLoop();
    void twoPieceHistogramAndFirstOccurrencesAtEverySplit();
    void inventoryListsPresentMarkedValuesByCount();
};

void TestHistogram::histogramMatchesAPlainLoop_data()
{
    QTest::addColumn<QByteArray>("data");
    // A fixed seed keeps the random rows the same on every run.
    QRandomGenerator random(50);
    // Short runs count byte by byte, runs from 1 MiB on by pairs of bytes
    // 16 at a time.
    for (int size : {0, 1, 7, 8, 15, 16, 17, 33, 1000, (1 << 20) - 1, (1 << 20) + 16, (1 << 20) + 13})
        QTest::addRow("random, %d", size) << RandomBytes(random, size);
    // A single value 3 MiB long puts the whole count into one bucket.
    QTest::newRow("one value") << QByteArray(3 << 20, '\xE9');
    QTest::newRow("text") << RandomBytes(random, 2 << 20, "The quick brown fox\r\n");
}

void TestHistogram::histogramMatchesAPlainLoop()
{
    QFETCH(QByteArray, data);
    QCOMPARE(ByteHistogram(BytesOf(data), std::size_t(data.size())), PlainHistogram(data));
}

void TestHistogram::twoPieceHistogramAndFirstOccurrencesAtEverySplit()
{
    QRandomGenerator random(51);
    const QByteArray bytes = RandomBytes(random, 120, "abc\x01\x80\x93\xFF");
    // 0x02 is not among the sample characters, so it checks the -1 for a wanted value that is
    // absent. 'b', 'c' and 0x80 do occur but are not wanted, so they must also give -1.
    const TByteSet wanted = SetOf({0x01, 0x93, 0xFF, 'a', 0x02});
    for (qsizetype split = 0; split <= bytes.size(); ++split) {
        const TTestDocument document(bytes, split);
        QCOMPARE(ByteHistogram(document.Spans()), PlainHistogram(bytes));
        // The slice is the range from 10 up to, but not including, 100, which is the same 90 bytes
        // that mid(10, 90) takes.
        QCOMPARE(ByteHistogram(document.Spans(), 10, 100), PlainHistogram(bytes.mid(10, 90)));
        const std::array<std::ptrdiff_t, 256> first = FirstOccurrences(document.Spans(), wanted);
        const std::array<std::ptrdiff_t, 256> firstInSlice = FirstOccurrences(document.Spans(), wanted, 10, 100);
        for (int value = 0; value < 256; ++value) {
            const bool isWanted = wanted.Contains(std::uint8_t(value));
            QCOMPARE(first[value], isWanted ? bytes.indexOf(char(value)) : -1);
            const qsizetype inSlice = bytes.mid(10, 90).indexOf(char(value));
            // Offsets inside the slice are reported as document offsets, hence the added 10.
            QCOMPARE(firstInSlice[value], isWanted && inSlice >= 0 ? inSlice + 10 : -1);
        }
    }
}

void TestHistogram::inventoryListsPresentMarkedValuesByCount()
{
    // 0x93 three times, TAB twice, 0x01 and 0xA0 once each; 'x' unmarked;
    // 0x80 marked but absent.
    const QByteArray bytes("x\x93x\tx\x93\t\xA0\x01\x93x");
    // Splitting at 4 puts the first 0x93 and the first TAB in the first piece and the other first
    // occurrences in the second.
    const TTestDocument document(bytes, 4);
    const TByteSet marked = SetOf({0x01, '\t', 0x80, 0x93, 0xA0});
    const std::vector<TInventoryRow> rows =
        MarkedInventory(document.Spans(), ByteHistogram(document.Spans()), marked);
    // Rows come in descending count. Between the two single counts, 0x01 at offset 8 comes before
    // 0xA0 at offset 7, so ties follow the byte value, not the first position.
    const std::vector<TInventoryRow> expected = {
        {0x93, 3, 1}, {'\t', 2, 3}, {0x01, 1, 8}, {0xA0, 1, 7}};
    QCOMPARE(rows.size(), expected.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        QCOMPARE(rows[i].Value, expected[i].Value);
        QCOMPARE(rows[i].Count, expected[i].Count);
        QCOMPARE(rows[i].First, expected[i].First);
    }
}

QTEST_APPLESS_MAIN(TestHistogram)
#include "tst_histogram.moc"
