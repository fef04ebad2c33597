// Fix all against a plain model that rebuilds the document unit by unit (or
// byte by byte), on fixed examples and on random documents split at random.
#include "fixall.h"
#include "lookalikes.h"
#include "mojibake.h"
#include "utf8testsupport.h"

#include <QRandomGenerator>
#include <QtTest>

namespace {

QByteArray BytesOf(const TFixAllResult &result)
{
    return QByteArray(reinterpret_cast<const char *>(result.Bytes.Data()), qsizetype(result.Bytes.Size()));
}

// Whether the last unit of the result so far would take in bytes of what
// follows it: decoded again with them, it ends past the result's end.
bool WouldJoin(const QByteArray &result, const QByteArray &following, const TUtf8Marker &marker)
{
    if (result.isEmpty())
        return false;
    const TTwoPieces joined(result + following, result.size());
    const TUtf8Unit last = DecodeUtf8UnitAt(joined.Spans(), Utf8UnitStart(joined.Spans(), std::size_t(result.size() - 1)), marker);
    return last.Start + last.Length > std::size_t(result.size());
}

// The model: each marked unit for which replacementOf gives a text is
// replaced, everything else copied; a removal that would join the result
// so far with the bytes after it is left out.
template <class Replacement>
std::pair<QByteArray, std::size_t> FixUnitsByModel(const QByteArray &data, const TUtf8Marker &marker,
                                                   Replacement &&replacementOf)
{
    const TTwoPieces whole(data, data.size());
    QByteArray fixed;
    std::size_t count = 0;
    for (const TUtf8Unit &unit : UnitsByModel(whole.Spans(), marker)) {
        const std::string *text = unit.Marked() ? replacementOf(unit) : nullptr;
        if (text && text->empty() && WouldJoin(fixed, data.mid(qsizetype(unit.Start + unit.Length)), marker))
            text = nullptr;
        if (text)
            ++count;
        fixed += text ? QByteArray::fromStdString(*text) : data.mid(qsizetype(unit.Start), unit.Length);
    }
    return {fixed, count};
}

// Bytes mode's model: each byte of the set with a text is replaced, but the
// bytes of valid UTF-8 characters of two or more bytes stay.
std::pair<QByteArray, std::size_t> FixBytesByModel(const QByteArray &data, const TByteSet &set,
                                                   const TSubstitutions &table)
{
    const TTwoPieces whole(data, data.size());
    QByteArray fixed;
    std::size_t count = 0;
    for (const TUtf8Unit &unit : UnitsByModel(whole.Spans(), TUtf8Marker(TUtf8Rules{}))) {
        const QByteArray bytes = data.mid(qsizetype(unit.Start), unit.Length);
        if (unit.Valid() && unit.Length > 1) {
            fixed += bytes;
            continue;
        }
        for (const char c : bytes) {
            const std::uint8_t value = std::uint8_t(c);
            const std::string *text = set.Contains(value) ? table.ForByte(value) : nullptr;
            count += text != nullptr;
            fixed += text ? QByteArray::fromStdString(*text) : QByteArray(1, c);
        }
    }
    return {fixed, count};
}

} // namespace

class TestFixAll : public QObject {
    Q_OBJECT

private slots:
    void tableFixReplacesMarkedCharacters_data();
    void tableFixReplacesMarkedCharacters();
    void fixesAgreeWithTheModelOnRandomDocuments();
};

void TestFixAll::tableFixReplacesMarkedCharacters_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<bool>("markAll");
    QTest::addColumn<QByteArray>("fixed");
    QTest::addColumn<int>("count");
    QTest::newRow("spaces and removals; the unmarked em dash stays")
        << QByteArray("a\xC2\xA0" "b\xE2\x80\x94" "c\xE2\x80\xAE\xE2\x80\x8Bz") << false
        << QByteArray("a b\xE2\x80\x94" "cz") << 3;
    QTest::newRow("all non-ASCII marked: dashes, quotes, ellipsis")
        << QByteArray("b\xE2\x80\x94" "c\xE2\x80\x9Cq\xE2\x80\x9D\xE2\x80\xA6\xC3\xA9") << true
        << QByteArray("b--c\"q\"...\xC3\xA9") << 4;
    QTest::newRow("byte-order marks: the first stays")
        << QByteArray("\xEF\xBB\xBF" "a\xEF\xBB\xBF" "b") << false << QByteArray("\xEF\xBB\xBF" "ab") << 1;
    QTest::newRow("no substitution: invalid, tab, unassigned stay")
        << QByteArray("\x80\t\xCD\xB8\xC2\xA0") << false << QByteArray("\x80\t\xCD\xB8 ") << 1;
    QTest::newRow("empty") << QByteArray() << false << QByteArray() << 0;
    // A removal never makes a character of the invalid bytes around it.
    QTest::newRow("removal between C3 and A9 left out")
        << QByteArray("caf\xC3\xE2\x80\x8B\xA9") << false << QByteArray("caf\xC3\xE2\x80\x8B\xA9") << 0;
    // Nor one that would make the characters around it a run of mojibake:
    // "é€—" reads as Windows-1252 for U+9017.
    QTest::newRow("removal between é and €— left out")
        << QByteArray("x\xC3\xA9\xE2\x80\x8B\xE2\x82\xAC\xE2\x80\x94") << false
        << QByteArray("x\xC3\xA9\xE2\x80\x8B\xE2\x82\xAC\xE2\x80\x94") << 0;
    QTest::newRow("of two removals there, the second left out")
        << QByteArray("\xC3\xE2\x80\x8B\xE2\x80\x8B\xA9") << false << QByteArray("\xC3\xE2\x80\x8B\xA9") << 1;
    QTest::newRow("E0 and A0 80 would make U+0800")
        << QByteArray("\xE0\xE2\x80\x8B\xA0\x80") << false << QByteArray("\xE0\xE2\x80\x8B\xA0\x80") << 0;
    QTest::newRow("FF joins nothing: removed")
        << QByteArray("\xFF\xE2\x80\x8B\xA9") << false << QByteArray("\xFF\xA9") << 1;
    QTest::newRow("a replacement joins nothing")
        << QByteArray("\xC3\xC2\xA0\xA9") << false << QByteArray("\xC3 \xA9") << 1;
}

void TestFixAll::tableFixReplacesMarkedCharacters()
{
    QFETCH(QByteArray, data);
    QFETCH(bool, markAll);
    QFETCH(QByteArray, fixed);
    QFETCH(int, count);
    TUtf8Rules rules = DefaultUtf8Rules();
    if (markAll)
        rules.Classes = rules.Classes.With(TMarkClass::NonAscii);
    const TUtf8Marker marker(rules);
    for (qsizetype split = 0; split <= data.size(); ++split) {
        const TTwoPieces pieces(data, split);
        const TFixAllResult result = FixAllUtf8WithTable(pieces.Spans(), marker, DefaultSubstitutions());
        QCOMPARE(BytesOf(result), fixed);
        QCOMPARE(result.Count, std::size_t(count));
    }
}

void TestFixAll::fixesAgreeWithTheModelOnRandomDocuments()
{
    // SORVANE_TEST_SEED replays the documents of a failed run.
    bool given = false;
    const quint32 chosen = qEnvironmentVariable("SORVANE_TEST_SEED").toUInt(&given);
    const quint32 seed = given ? chosen : QRandomGenerator::global()->generate();
    QRandomGenerator random(seed);
    const TUtf8Marker marker(DefaultUtf8Rules());
    const TSubstitutions &table = DefaultSubstitutions();
    for (int round = 0; round < 300; ++round) {
        const QByteArray data = RandomDocument(random);
        const TTwoPieces pieces(data, random.bounded(int(data.size()) + 1));
        const QByteArray where = "seed " + QByteArray::number(seed) + " round " + QByteArray::number(round);

        // The table's text, for a look-alike the letter it imitates, for a
        // run of mojibake its repair.
        std::string letter;
        const auto [withTable, tableCount] = FixUnitsByModel(data, marker, [&](const TUtf8Unit &unit) -> const std::string * {
            if (unit.Mark == TUtf8MarkReason::Mojibake)
                return &MojibakeEntry(unit.CodePoint).Repair;
            if (unit.Mark == TUtf8MarkReason::LookAlike) {
                letter = std::string(1, char(LookAlikeTarget(unit.CodePoint)));
                return &letter;
            }
            return unit.Valid() ? table.ForCodePoint(unit.CodePoint) : nullptr;
        });
        TFixAllResult result = FixAllUtf8WithTable(pieces.Spans(), marker, table);
        QVERIFY2(BytesOf(result) == withTable && result.Count == tableCount, where);

        // One value: a marked character, then an invalid kind.
        const std::string text = "<fix>";
        for (const TUtf8Value value : {TUtf8Value{TInvalidUtf8::None, 0xA0}, TUtf8Value{TInvalidUtf8::Truncated, 0}}) {
            const auto [oneValue, valueCount] = FixUnitsByModel(data, marker, [&](const TUtf8Unit &unit) {
                return TUtf8Value::Of(unit) == value ? &text : nullptr;
            });
            result = FixAllUtf8Value(pieces.Spans(), marker, value, text);
            QVERIFY2(BytesOf(result) == oneValue && result.Count == valueCount, where);
        }

        // Bytes mode: the table over the marked set, and one byte value.
        const TByteSet marked = DefaultMarkedBytes();
        const auto [bytesFixed, bytesCount] = FixBytesByModel(data, marked, table);
        result = FixAllBytesWithTable(pieces.Spans(), marked, table);
        QVERIFY2(BytesOf(result) == bytesFixed && result.Count == bytesCount, where);
        TSubstitutions oneByte;
        oneByte.Bytes[0x80] = "";
        const auto [byteFixed, byteCount] = FixBytesByModel(data, ByteSetOf({{0x80, 0x80}}), oneByte);
        result = FixAllByteValue(pieces.Spans(), 0x80, "");
        QVERIFY2(BytesOf(result) == byteFixed && result.Count == byteCount, where);
    }
}

QTEST_GUILESS_MAIN(TestFixAll)
#include "tst_fixall.moc"
