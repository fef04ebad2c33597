// The set of marked byte values.
#include "range.h"

#include <QTest>
#include <bitset>

namespace {

// The values a TRange holds, read through Contains.
std::bitset<256> Members(const TRange &range)
{
    // Every value from 0 to 255 is asked through Contains, so tests compare whole sets without
    // depending on how TRange stores them.
    std::bitset<256> members;
    for (int value = 0; value < 256; ++value)
        members[value] = range.Contains(std::uint8_t(value));
    return members;
}

// Inclusive on both ends; with first greater than last the loop never runs and the set is empty.
std::bitset<256> Span(int first, int last)
{
    std::bitset<256> members;
    for (int value = first; value <= last; ++value)
        members[value] = true;
    return members;
}

} // namespace

class TestRange : public QObject {
    Q_OBJECT

private slots:
    void aNewSetIsEmpty()
    {
        const TRange range;
        QVERIFY(Members(range).none());
        // An empty set's packed storage must be all zero bytes too, not only answer false to
        // Contains.
        for (std::uint8_t byte : range.Values())
            QCOMPARE(byte, std::uint8_t(0));
    }

    void includeRangeAddsTheValuesFromStartToEnd_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("end");
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("last"); // first > last: nothing added

        QTest::newRow("reversed adds nothing") << 10 << 9 << 1 << 0;
        // 255 down to 0 checks that a reversed pair is not read as a range wrapping through 255 to
        // 0.
        QTest::newRow("reversed full width adds nothing") << 255 << 0 << 1 << 0;
        QTest::newRow("equal adds one value") << 13 << 13 << 13 << 13;
        QTest::newRow("zero alone") << 0 << 0 << 0 << 0;
        QTest::newRow("top value alone") << 255 << 255 << 255 << 255;
        QTest::newRow("full") << 0 << 255 << 0 << 255;
        QTest::newRow("across byte boundaries") << 7 << 17 << 7 << 17;
    }
    void includeRangeAddsTheValuesFromStartToEnd()
    {
        QFETCH(int, start);
        QFETCH(int, end);
        QFETCH(int, first);
        QFETCH(int, last);
        TRange range;
        range.IncludeRange(std::uint8_t(start), std::uint8_t(end));
        // Rows give first > last to mean nothing was added, so the expected set is then empty.
        QCOMPARE(Members(range), first <= last ? Span(first, last) : std::bitset<256>());
    }

    void includedRangesAddUpAndKeepWhatWasThere()
    {
        TRange range;
        range.IncludeRange(20, 30);
        // Overlapping 20..30 and 25..40 merge into 20..40 with no gap or loss.
        range.IncludeRange(25, 40);
        range.IncludeRange(50, 10); // reversed: changes nothing
        range.IncludeRange(100, 100);
        QCOMPARE(Members(range), Span(20, 40) | Span(100, 100));
    }

    // Value 9 lands in byte 9 / 8 = 1 at bit 9 % 8 = 1, giving 0x02; value 255 lands in byte 31 at
    // bit 7, giving 0x80.
    void valueNIsBitNMod8OfByteNDiv8()
    {
        TRange range;
        range.IncludeRange(9, 9);
        range.IncludeRange(255, 255);
        std::array<std::uint8_t, 32> expected{};
        expected[1] = 0x02;
        expected[31] = 0x80;
        QCOMPARE(range.Values(), expected);
    }

    void clearEmptiesTheSet()
    {
        TRange range;
        range.IncludeRange(0, 255);
        range.Clear();
        QVERIFY(Members(range).none());
    }

    void isOnlyZeroHoldsExactlyForTheSetOfZero_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("end");
        QTest::addColumn<int>("extra"); // one more value, or -1
        QTest::addColumn<bool>("onlyZero");

        // Start 1, end 0 is reversed, so this row tests the empty set.
        QTest::newRow("empty") << 1 << 0 << -1 << false;
        QTest::newRow("zero") << 0 << 0 << -1 << true;
        QTest::newRow("zero and one") << 0 << 1 << -1 << false;
        // 255 sits in the last stored byte and 8 in the second, so IsOnlyZero must look beyond the
        // byte that holds zero.
        QTest::newRow("zero and 255") << 0 << 0 << 255 << false;
        QTest::newRow("zero and 8") << 0 << 0 << 8 << false;
        QTest::newRow("one alone") << 1 << 1 << -1 << false;
        QTest::newRow("everything") << 0 << 255 << -1 << false;
    }
    void isOnlyZeroHoldsExactlyForTheSetOfZero()
    {
        QFETCH(int, start);
        QFETCH(int, end);
        QFETCH(int, extra);
        QFETCH(bool, onlyZero);
        TRange range;
        range.IncludeRange(std::uint8_t(start), std::uint8_t(end));
        if (extra >= 0)
            range.IncludeRange(std::uint8_t(extra), std::uint8_t(extra));
        QCOMPARE(range.IsOnlyZero(), onlyZero);
    }
};

// Runs the slots without creating an application object.
QTEST_APPLESS_MAIN(TestRange)
#include "tst_range.moc"
