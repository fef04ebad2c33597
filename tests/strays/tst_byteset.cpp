// The byte-set value type that every marked set and every scan uses.
#include "byteset.h"

#include <QTest>
#include <bitset>

namespace {

// The values a TByteSet holds, read through Contains.
std::bitset<256> Members(const TByteSet &range)
{
    // Reading every value through Contains makes the comparisons independent of how the set stores
    // its bits.
    std::bitset<256> members;
    for (int value = 0; value < 256; ++value)
        members[value] = range.Contains(std::uint8_t(value));
    return members;
}

std::bitset<256> Span(int first, int last)
{
    // Inclusive on both ends, and empty when first is above last, as in Span(1, 0).
    std::bitset<256> members;
    for (int value = first; value <= last; ++value)
        members[value] = true;
    return members;
}

} // namespace

class TestByteSet : public QObject {
    Q_OBJECT

private slots:
    void aNewSetIsEmpty()
    {
        const TByteSet range;
        QVERIFY(Members(range).none());
        // Bits() must be all zero bytes too, not just report no members.
        for (std::uint8_t byte : range.Bits())
            QCOMPARE(byte, std::uint8_t(0));
    }

    void includeRangeAddsTheValuesFromStartToEnd_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("end");
        QTest::addColumn<int>("first");
        // Rows where start is above end expect nothing, including 255 to 0, which must not wrap
        // round to cover every value.
        QTest::addColumn<int>("last"); // first > last: nothing added

        QTest::newRow("reversed adds nothing") << 10 << 9 << 1 << 0;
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
        TByteSet range;
        range.AddRange(std::uint8_t(start), std::uint8_t(end));
        QCOMPARE(Members(range), first <= last ? Span(first, last) : std::bitset<256>());
    }

    // 20..30 and 25..40 overlap and combine into 20..40; the reversed 50..10 adds nothing, and
    // 100..100 adds the single value 100.
    void includedRangesAddUpAndKeepWhatWasThere()
    {
        TByteSet range;
        range.AddRange(20, 30);
        range.AddRange(25, 40);
        range.AddRange(50, 10); // reversed: changes nothing
        range.AddRange(100, 100);
        QCOMPARE(Members(range), Span(20, 40) | Span(100, 100));
    }

    // Value 9 is bit 1 of byte 1, so expected[1] is 0x02; value 255 is bit 7 of byte 31, so
    // expected[31] is 0x80.
    void valueNIsBitNMod8OfByteNDiv8()
    {
        TByteSet range;
        range.AddRange(9, 9);
        range.AddRange(255, 255);
        std::array<std::uint8_t, 32> expected{};
        expected[1] = 0x02;
        expected[31] = 0x80;
        QCOMPARE(range.Bits(), expected);
    }

    void removeAndTheDerivedSetsKeepTheOtherValues()
    {
        // Range(0x70, 0x90) is inclusive; removing 0x80 splits it in two and removing an absent
        // value is a no-op. AsciiPart keeps only the values below 0x80, Complement flips all 256,
        // and Add with a set forms the union.
        TByteSet range = TByteSet::Range(0x70, 0x90);
        range.Remove(0x80);
        range.Remove(0x10); // not there: changes nothing
        QCOMPARE(Members(range), Span(0x70, 0x7F) | Span(0x81, 0x90));
        QCOMPARE(Members(range.AsciiPart()), Span(0x70, 0x7F));
        QCOMPARE(Members(range.Complement()), ~Members(range));
        TByteSet other = TByteSet::Of(3);
        other.Add(range);
        QCOMPARE(Members(other), Members(range) | Span(3, 3));
    }

    void clearEmptiesTheSet()
    {
        TByteSet range;
        range.AddRange(0, 255);
        // Clear must also remove values that fill every byte of the storage.
        range.Clear();
        QVERIFY(Members(range).none());
    }

    void isOnlyZeroHoldsExactlyForTheSetOfZero_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("end");
        QTest::addColumn<int>("extra"); // one more value, or -1
        QTest::addColumn<bool>("onlyZero");

        // The empty row adds the reversed range 1..0, which holds nothing. The extra values 1, 8
        // and 255 sit in bytes 0, 1 and 31 of Bits, so a check of just part of the storage would
        // wrongly call those sets only zero.
        QTest::newRow("empty") << 1 << 0 << -1 << false;
        QTest::newRow("zero") << 0 << 0 << -1 << true;
        QTest::newRow("zero and one") << 0 << 1 << -1 << false;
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
        TByteSet range;
        range.AddRange(std::uint8_t(start), std::uint8_t(end));
        if (extra >= 0)
            range.AddRange(std::uint8_t(extra), std::uint8_t(extra));
        QCOMPARE(range.IsOnlyZero(), onlyZero);
    }
};

QTEST_APPLESS_MAIN(TestByteSet)
#include "tst_byteset.moc"
