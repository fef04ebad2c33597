// The scans for marked UTF-8 units against the plain model of decoding unit
// after unit: one marked character placed around the 32- and 64-byte blocks in
// clean text of each kind, random documents of every kind of unit split at
// random, and long clean stretches with marks at their edges.
#include "chunkedsearch.h"
#include "utf8scan.h"
#include "utf8widemasks.h"
#include "utf8testsupport.h"

#include <QRandomGenerator>
#include <QtTest>

#include <algorithm>

namespace {

// Clean text of a kind, cut to exactly size bytes (ASCII fills a cut
// character's place).
QByteArray CleanText(const QByteArray &pattern, int size)
{
    QByteArray text;
    while (text.size() + pattern.size() <= size)
        text += pattern;
    return text + QByteArray(size - text.size(), 'a');
}

// Starts of the marked units, by the model.
std::vector<std::size_t> MarkedStarts(const TDocumentSpans &spans, const TUtf8Marker &marker)
{
    std::vector<std::size_t> starts;
    for (const TUtf8Unit &unit : UnitsByModel(spans, marker))
        if (unit.Marked())
            starts.push_back(unit.Start);
    return starts;
}

std::ptrdiff_t FirstAtOrAfter(const std::vector<std::size_t> &starts, std::size_t from, std::size_t to)
{
    const auto found = std::lower_bound(starts.begin(), starts.end(), from);
    return found != starts.end() && *found < to ? std::ptrdiff_t(*found) : -1;
}

std::ptrdiff_t LastBefore(const std::vector<std::size_t> &starts, std::size_t from, std::size_t to)
{
    const auto found = std::lower_bound(starts.begin(), starts.end(), to);
    return found != starts.begin() && *(found - 1) >= from ? std::ptrdiff_t(*(found - 1)) : -1;
}

// Compares every scan with the model for every `from` and `to` of the
// document (or a spread of `positions` of them in a long one).
void CompareScansWithModel(const QByteArray &data, qsizetype split, const TUtf8Marker &marker,
                           const QString &what, std::size_t positions = 3000)
{
    const TTwoPieces pieces(data, split);
    const TDocumentSpans spans = pieces.Spans();
    const std::vector<std::size_t> starts = MarkedStarts(spans, marker);
    const std::size_t size = std::size_t(data.size());
    const std::size_t step = std::max<std::size_t>(1, size / positions);
    for (std::size_t at = 0; at <= size; at += step) {
        const QByteArray where = (what + QStringLiteral(", split %1, at %2").arg(split).arg(at)).toUtf8();
        QVERIFY2(FindFirstMarkedUtf8(spans, at, size, marker) == FirstAtOrAfter(starts, at, size), where);
        QVERIFY2(FindLastMarkedUtf8(spans, 0, at, marker) == LastBefore(starts, 0, at), where);
        const std::size_t other = (at * 7919 + 13) % (size + 1);
        const std::size_t from = std::min(at, other), to = std::max(at, other);
        QVERIFY2(FindFirstMarkedUtf8(spans, from, to, marker) == FirstAtOrAfter(starts, from, to), where);
        QVERIFY2(FindLastMarkedUtf8(spans, from, to, marker) == LastBefore(starts, from, to), where);
        const auto inRange = std::lower_bound(starts.begin(), starts.end(), to)
                             - std::lower_bound(starts.begin(), starts.end(), from);
        QVERIFY2(CountMarkedUtf8(spans, from, to, marker) == std::size_t(inRange), where);
    }
}

TUtf8Rules RandomRules(QRandomGenerator &random)
{
    TUtf8Rules rules = DefaultUtf8Rules();
    if (random.bounded(5) == 0)
        rules.Classes = rules.Classes.With(TMarkClass::NonAscii);
    if (random.bounded(3) == 0)
        rules.Allow = {0xA0, 0x2014, 0x430, '\t'};
    return rules;
}

// The scans read blocks of 64 bytes where the processor has AVX-512 and of
// 32 otherwise; both are checked where it has. Long ranges are searched in
// chunks on several threads; small chunks check that on small documents.
void AddBlockWidths(bool withChunks)
{
    QTest::addColumn<bool>("wide");
    QTest::addColumn<bool>("chunked");
    QTest::newRow("widest blocks the processor allows") << true << false;
    QTest::newRow("32-byte blocks") << false << false;
    if (withChunks)
        QTest::newRow("ranges from 1000 bytes in chunks of 97 on three threads") << true << true;
}

// Allows the wide blocks or not, and sets the chunks, for the test's life.
class TWideBlocks {
public:
    TWideBlocks(bool wide, bool chunked) : FChunking(Utf8Chunking())
    {
        AllowUtf8WideMasks(wide);
        if (chunked)
            SetUtf8Chunking({1000, 97, 3});
    }
    ~TWideBlocks()
    {
        AllowUtf8WideMasks(true);
        SetUtf8Chunking(FChunking);
    }

private:
    TChunking FChunking;
};

} // namespace

class TestUtf8Scan : public QObject {
    Q_OBJECT

private slots:
    void oneMarkedUnitIsFoundAroundTheBlocks_data();
    void oneMarkedUnitIsFoundAroundTheBlocks();
    void scansAgreeWithTheModelOnRandomDocuments_data();
    void scansAgreeWithTheModelOnRandomDocuments();
    void scansAgreeWithTheModelOverLongCleanStretches();
    void lookAlikesAfterACharacterThatLooksLikeNoneAreFound_data();
    void lookAlikesAfterACharacterThatLooksLikeNoneAreFound();
    void scansAgreeWithTheModelOnDenseAndMixedData_data();
    void scansAgreeWithTheModelOnDenseAndMixedData();
    void inventoryGroupsMarkedUnitsByValue();
    void utf8TextIsRecognisedForTheHint_data();
    void utf8TextIsRecognisedForTheHint();
};

void TestUtf8Scan::oneMarkedUnitIsFoundAroundTheBlocks_data()
{
    QTest::addColumn<QByteArray>("filler");
    QTest::addColumn<QByteArray>("marked");
    const QByteArray fillers[][2] = {
        {"ASCII", "The quick brown fox. "},
        {"Cyrillic", "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82 "},
        {"accented Latin", "\xC3\xA9t\xC3\xA9 "},
        {"Chinese", "\xE4\xB8\xAD\xE6\x96\x87"},
    };
    const QByteArray markedUnits[][2] = {
        {"tab", "\t"},
        {"no-break space", "\xC2\xA0"},
        {"right-to-left override", "\xE2\x80\xAE"},
        {"stray continuation", "\x80"},
        {"truncated clean lead", "\xD0"},
        {"unassigned four-byte", "\xF1\x80\x80\x80"},
    };
    for (const auto &filler : fillers)
        for (const auto &marked : markedUnits)
            QTest::addRow("%s in %s", marked[0].constData(), filler[0].constData()) << filler[1] << marked[1];
}

void TestUtf8Scan::oneMarkedUnitIsFoundAroundTheBlocks()
{
    QFETCH(QByteArray, filler);
    QFETCH(QByteArray, marked);
    const TUtf8Marker marker(DefaultUtf8Rules());
    for (const int at : {0, 1, 30, 31, 32, 33, 62, 63, 64, 65, 95, 96, 97, 126, 127, 128, 129, 150}) {
        const QByteArray data = CleanText(filler, at) + marked + "a" + CleanText(filler, 200);
        for (const qsizetype split : {qsizetype(0), qsizetype(at), qsizetype(at + 1), qsizetype(at + marked.size()),
                                      qsizetype(32), qsizetype(64), data.size()}) {
            const TTwoPieces pieces(data, split);
            const TDocumentSpans spans = pieces.Spans();
            const QByteArray where = "at " + QByteArray::number(at) + ", split " + QByteArray::number(split);
            const std::size_t size = std::size_t(data.size());
            QVERIFY2(FindFirstMarkedUtf8(spans, 0, size, marker) == at, where);
            QVERIFY2(FindFirstMarkedUtf8(spans, std::size_t(at) + 1, size, marker) == -1, where);
            QVERIFY2(FindLastMarkedUtf8(spans, 0, size, marker) == at, where);
            QVERIFY2(FindLastMarkedUtf8(spans, 0, std::size_t(at), marker) == -1, where);
            QVERIFY2(CountMarkedUtf8(spans, 0, size, marker) == 1, where);
        }
    }
}

void TestUtf8Scan::scansAgreeWithTheModelOnRandomDocuments_data()
{
    AddBlockWidths(false);
}

void TestUtf8Scan::scansAgreeWithTheModelOnRandomDocuments()
{
    QFETCH(bool, wide);
    QFETCH(bool, chunked);
    const TWideBlocks widths(wide, chunked);
    // SORVANE_TEST_SEED replays the documents of a failed run.
    bool given = false;
    const quint32 chosen = qEnvironmentVariable("SORVANE_TEST_SEED").toUInt(&given);
    const quint32 seed = given ? chosen : QRandomGenerator::global()->generate();
    QRandomGenerator random(seed);
    for (int round = 0; round < 300; ++round) {
        const QByteArray data = RandomDocument(random);
        const TUtf8Marker marker(RandomRules(random));
        const qsizetype split = random.bounded(int(data.size()) + 1);
        CompareScansWithModel(data, split, marker, QStringLiteral("seed %1 round %2").arg(seed).arg(round));
        if (QTest::currentTestFailed())
            return;
    }
}

// Clean text longer than the scans' stretches, with marks at the edges of
// stretches and a split inside a character.
void TestUtf8Scan::scansAgreeWithTheModelOverLongCleanStretches()
{
    const QByteArray cyrillic = "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82 ";
    QByteArray data = CleanText(cyrillic, 200000);
    for (const int at : {65535, 65536, 65537, 131071, 131072, 131073})
        data.replace(at, 2, "\xC2\xA0");
    data.replace(100001, 1, "\x80");
    const TUtf8Marker marker(DefaultUtf8Rules());
    for (const qsizetype split : {qsizetype(0), qsizetype(65536), qsizetype(100000)})
        CompareScansWithModel(data, split, marker, QStringLiteral("long stretches"));
}

// A word of ASCII letters that goes on with "é" and then Cyrillic letters
// that look like Latin ones: the Cyrillic run begins at the é, which looks
// like no Latin letter of another script, and a search that starts before
// the word must find the look-alikes wherever the é falls among the
// 64-byte steps of the clean stretch.
void TestUtf8Scan::lookAlikesAfterACharacterThatLooksLikeNoneAreFound_data()
{
    QTest::addColumn<int>("letters");
    for (const int letters : {30, 59, 60, 61, 62, 124, 125})
        QTest::addRow("%d letters", letters) << letters;
}

void TestUtf8Scan::lookAlikesAfterACharacterThatLooksLikeNoneAreFound()
{
    QFETCH(int, letters);
    const QByteArray cyrillic = "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82"; // Привет
    const QByteArray data = "\xC3\xA9" + QByteArray(letters, 'x') + "\xC3\xA9" + cyrillic + (" " + cyrillic).repeated(12);
    const TUtf8Marker marker(DefaultUtf8Rules());
    QVERIFY(!MarkedStarts(SpansOf(data), marker).empty());
    for (const qsizetype split : {qsizetype(0), qsizetype(letters)})
        CompareScansWithModel(data, split, marker, QStringLiteral("%1 letters").arg(letters));
}

// Data that the scans read in blocks: random bytes (dense with
// invalid units), and words of several scripts with look-alikes, joiners,
// emoji and open bidi controls, under several choices of classes.
void TestUtf8Scan::scansAgreeWithTheModelOnDenseAndMixedData_data()
{
    AddBlockWidths(true);
}

void TestUtf8Scan::scansAgreeWithTheModelOnDenseAndMixedData()
{
    QFETCH(bool, wide);
    QFETCH(bool, chunked);
    const TWideBlocks widths(wide, chunked);
    QRandomGenerator random(1919);
    QByteArray binary(6000, '\0');
    for (char &c : binary)
        c = char(random.bounded(256));
    static const char *const words[] = {
        "plain ", "p\xD0\xB0ypal ", "\xD0\xBF\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82 ",
        "\xD9\x85\xDB\x8C\xE2\x80\x8C\xD8\xAE\xD9\x88 ", "\xE0\xA4\x95\xE0\xA5\x8D\xE2\x80\x8D\xE0\xA4\xB7 ",
        "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9 ", "\xF0\x9F\x91\xA8\xE2\x80\x8Dx ",
        "a\xE2\x80\x8D\xF0\x9F\x91\xA9 ", "\xE2\x9D\xA4\xE2\x80\x8D\xF0\x9F\x94\xA5 ", "\xE2\x80\xAEx ",
        "\xE2\x81\xA7y\xE2\x81\xA9 ",
        // Selectors after an emoji, a letter, a digit of a keycap and a
        // dash; joiners after a virama and after a consonant.
        "\xE2\x9D\xA4\xEF\xB8\x8F ", "x\xEF\xB8\x8F ", "1\xEF\xB8\x8F\xE2\x83\xA3 ", "\xE2\x80\x94\xEF\xB8\x8E ",
        "\xE0\xA4\x95\xE0\xA5\x8D\xE2\x80\x8C\xE0\xA4\xB7 ", "\xE0\xA4\x95\xE2\x80\x8D ",
        // Two joiners after a pictograph: judged by what follows both.
        "\xC2\xA9\xE2\x80\x8D\xE2\x80\x8Dx ", "\xF0\x9F\x91\xA8\xE2\x80\x8D\xE2\x80\x8D\xF0\x9F\x91\xA9 ", ("a\xC2\xA0" "b "), "\xE2\x80\x9Cq\xE2\x80\x9D\xE2\x80\x94 ", "\xCE\xBF\xCE\xBA ", "\n", "\t", "\xFF\x80 "};
    QByteArray mixed;
    while (mixed.size() < 6000)
        mixed += words[random.bounded(int(std::size(words)))];
    // Two-byte text only (the 64-byte checks): accented Latin, Cyrillic and
    // Greek words, and words of any length that mix them with ASCII
    // letters, across the checks' edges.
    static const char *const twoByteWords[] = {"caf\xC3\xA9 ", "cr\xC3\xA9\xC3\xA9 ", "p\xD0\xB0ypal ",
                                               "\xD0\xBF\xD1\x80\xD0\xB8 ", "\xCE\xBF\xCE\xBA ", "word ", "x",
                                               "\xC3\xA9", "\xD0\xB0", "\xD0\xB6", ", "};
    QByteArray twoByte;
    while (twoByte.size() < 20000)
        twoByte += twoByteWords[random.bounded(int(std::size(twoByteWords)))];
    std::vector<TMarkClasses> choices{DefaultMarkClasses, TMarkClasses::All(),
                                      DefaultMarkClasses.With(TMarkClass::Typography).Without(TMarkClass::Invalid)};
    for (const TMarkClasses classes : choices) {
        TUtf8Rules rules = DefaultUtf8Rules();
        rules.Classes = classes;
        const TUtf8Marker marker(rules);
        for (const QByteArray &data : {binary, mixed, twoByte}) {
            // Each search on threads starts them: a spread of places does.
            CompareScansWithModel(data, data.size() / 3, marker, QStringLiteral("dense and mixed"),
                                  chunked ? 200 : 3000);
            if (QTest::currentTestFailed())
                return;
        }
    }
}

void TestUtf8Scan::inventoryGroupsMarkedUnitsByValue()
{
    const QByteArray data = "a\xC2\xA0" "b\x80\xE2\x80\xAE\xC2\xA0\x80\xEF\xBB\xBF\t\xC3\xA9";
    const auto inventory = Utf8Inventory(TTwoPieces(data, 4).Spans(), TUtf8Marker(DefaultUtf8Rules()));
    const std::map<TUtf8Value, TUtf8InventoryEntry> expected = {
        {{TInvalidUtf8::None, '\t'}, {1, 14}},
        {{TInvalidUtf8::None, 0xA0}, {2, 1}},
        {{TInvalidUtf8::None, 0x202E, true}, {1, 5}},  // left open
        {{TInvalidUtf8::None, 0xFEFF}, {1, 11}},
        {{TInvalidUtf8::StrayContinuation, 0}, {2, 4}},
    };
    QCOMPARE(inventory.size(), expected.size());
    for (const auto &[value, entry] : expected) {
        const auto found = inventory.find(value);
        QVERIFY(found != inventory.end());
        QCOMPARE(found->second.Count, entry.Count);
        QCOMPARE(found->second.First, entry.First);
    }
}

void TestUtf8Scan::utf8TextIsRecognisedForTheHint_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<int>("sample");
    QTest::addColumn<bool>("looksLikeUtf8");
    QTest::newRow("ASCII only") << QByteArray("plain text\n") << 100 << false;
    QTest::newRow("byte-order mark") << QByteArray("\xEF\xBB\xBFplain") << 100 << true;
    QTest::newRow("accented letters") << QByteArray("caf\xC3\xA9 cr\xC3\xA8me") << 100 << true;
    QTest::newRow("Latin-1") << QByteArray("caf\xE9 cr\xE8me") << 100 << false;
    QTest::newRow("valid, then a stray byte") << QByteArray("\xC3\xA9 \x80") << 100 << false;
    QTest::newRow("stray byte past the sample") << QByteArray("\xC3\xA9 \x80") << 2 << true;
    QTest::newRow("character cut by the sample") << QByteArray("ab\xE2\x80\x94") << 3 << true;
    // A reader's first block that ends inside a character.
    QTest::newRow("character cut by the end") << QByteArray("caf\xC3\xA9 \xE2\x80") << 100 << true;
    QTest::newRow("only a cut character") << QByteArray("plain \xE2\x80") << 100 << false;
}

void TestUtf8Scan::utf8TextIsRecognisedForTheHint()
{
    QFETCH(QByteArray, data);
    QFETCH(int, sample);
    QFETCH(bool, looksLikeUtf8);
    for (qsizetype split = 0; split <= data.size(); ++split)
        QCOMPARE(LooksLikeUtf8(TTwoPieces(data, split).Spans(), std::size_t(sample)), looksLikeUtf8);
}

QTEST_GUILESS_MAIN(TestUtf8Scan)
#include "tst_utf8scan.moc"
