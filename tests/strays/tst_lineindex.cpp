// Line ends and text coordinates: the line-end scans against a plain loop on
// every path and at the vector block edges, line:column and Go to offsets
// for a table of documents split anywhere and cut into blocks of any
// length, and the index kept right through edits.
#include "lineindex.h"
#include "straysupport.h"

#include <QtTest>

#include <vector>

// Declaring the metatype lets TByteScanPath serve as a QTest data column and be read by QFETCH.
Q_DECLARE_METATYPE(TByteScanPath)

namespace {

// The reference: a byte ends a line when it is an LF or a CR not followed
// by an LF.
bool EndsLine(const QByteArray &bytes, qsizetype i)
{
    // A CR at the very end of the buffer ends a line. The CR of a CRLF does not, so only its LF
    // ends the line and a CRLF is one line end.
    return bytes[i] == '\n' || (bytes[i] == '\r' && (i + 1 == bytes.size() || bytes[i + 1] != '\n'));
}

TLineColumn PlainLineColumn(const QByteArray &bytes, qsizetype pos)
{
    TLineColumn result;
    for (qsizetype i = 0; i < pos; ++i)
        if (EndsLine(bytes, i)) {
            ++result.Line;
            result.LineStart = std::size_t(i + 1);
        }
    result.Column = std::uint64_t(pos) - result.LineStart + 1;
    return result;
}

// Line ends by kind among positions [from, to) of bytes.
TLineEndCounts PlainCounts(const QByteArray &bytes, qsizetype from, qsizetype to)
{
    TLineEndCounts counts;
    for (qsizetype i = from; i < to; ++i) {
        if (bytes[i] == '\n')
            ++(i > 0 && bytes[i - 1] == '\r' ? counts.CrLf : counts.Lf);
        else if (EndsLine(bytes, i))
            ++counts.Cr;
    }
    return counts;
}

// Blocks of 1, 2 and 5 bytes place block edges between nearly every pair of bytes. The last entry
// is the index's own target length.
const std::vector<std::size_t> BlockTargets = {1, 2, 5, TBlockIndex<TLineEndCounts>::TargetBlock};

// Every position of the document agrees with the plain loop, both ways.
void VerifyEveryPosition(const TLineIndex &index, const TTestDocument &document)
{
    const QByteArray bytes = document.Bytes();
    const TDocumentSpans spans = document.Spans();
    // The totals by kind must match before any position is checked.
    QCOMPARE(index.LineEndCounts(), PlainCounts(bytes, 0, bytes.size()));
    for (qsizetype pos = 0; pos <= bytes.size(); ++pos) {
        const TLineColumn expected = PlainLineColumn(bytes, pos);
        QCOMPARE(index.LineColumn(spans, std::size_t(pos)), expected);
        // Offset must give back the same position from the line and column found for it, so each
        // position round-trips. The loop includes the append position, one past the last byte.
        QCOMPARE(index.Offset(spans, expected.Line, expected.Column), std::optional<std::size_t>(pos));
    }
}

std::vector<TByteScanPath> AvailablePaths()
{
    std::vector<TByteScanPath> paths;
    // Only the paths that ByteScanPathAvailable reports for this machine get rows.
    for (TByteScanPath path : {TByteScanPath::Table, TByteScanPath::Ssse3, TByteScanPath::Avx2})
        if (ByteScanPathAvailable(path))
            paths.push_back(path);
    return paths;
}

} // namespace

namespace QTest {
// QTest calls these to print both sides of a failed QCOMPARE. It frees the result with delete[],
// which is why qstrdup is used.
template <> char *toString(const TLineColumn &value)
{
    return qstrdup(QByteArray::number(quint64(value.Line)) + ':' + QByteArray::number(quint64(value.Column)) +
                   " (line at " + QByteArray::number(quint64(value.LineStart)) + ')');
}
template <> char *toString(const TLineEndCounts &value)
{
    return qstrdup("LF " + QByteArray::number(quint64(value.Lf)) + ", CRLF " + QByteArray::number(quint64(value.CrLf)) +
                   ", CR " + QByteArray::number(quint64(value.Cr)));
}
} // namespace QTest

class TestLineIndex : public QObject {
    Q_OBJECT

private slots:
    void lineEndScansMatchAPlainLoop_data();
    void lineEndScansMatchAPlainLoop();
    void lineColumnOfAPosition_data();
    void lineColumnOfAPosition();
    void goToRefusesWhatIsNotInTheDocument_data();
    void goToRefusesWhatIsNotInTheDocument();
    void randomTextAgreesEverywhere();
    void editsRecountTheLinesTheyChange_data();
    void editsRecountTheLinesTheyChange();
    void randomEditsKeepIndexAndBlocksRight();
    void lineEndStyles();
};

void TestLineIndex::lineEndScansMatchAPlainLoop_data()
{
    QTest::addColumn<TByteScanPath>("path");
    QTest::addColumn<QByteArray>("data");
    QRandomGenerator random(10);
    for (TByteScanPath path : AvailablePaths()) {
        const QByteArray name = QByteArray::number(int(path));
        // Lengths around the 16-, 32- and 64-byte steps, and beyond the
        // 254-vector batches of the byte-wide counters.
        for (int size : {0, 1, 2, 15, 16, 17, 31, 32, 33, 63, 64, 65, 97, 130, 1000, 20000})
            QTest::addRow("%s: random line ends, %d", name.constData(), size)
                << path << RandomBytes(random, size, "\r\n\r\nab");
        QTest::addRow("%s: any bytes", name.constData()) << path << RandomBytes(random, 5000);
        QTest::addRow("%s: all LF", name.constData()) << path << QByteArray(20000, '\n');
        QTest::addRow("%s: all CR", name.constData()) << path << QByteArray(20000, '\r');
        QTest::addRow("%s: all CRLF", name.constData()) << path << QByteArray("\r\n").repeated(10000);
    }
}

void TestLineIndex::lineEndScansMatchAPlainLoop()
{
    QFETCH(TByteScanPath, path);
    QFETCH(QByteArray, data);
    // Each block is judged with the bytes around it; the reference sees them
    // as bytes of a longer document.
    for (int prev : {-1, int('\r'), int('a')}) {
        for (int next : {-1, int('\n'), int('\r'), int('a')}) {
            const QByteArray before = prev < 0 ? QByteArray() : QByteArray(1, char(prev));
            const QByteArray whole = before + data + (next < 0 ? QByteArray() : QByteArray(1, char(next)));
            const qsizetype first = before.size(), last = first + data.size();
            const TLineEndCounts expected = PlainCounts(whole, first, last);
            QCOMPARE(CountLineEndKinds(path, BytesOf(data), std::size_t(data.size()), prev, next), expected);
            // CountLineEnds takes no previous byte, because a leading LF is one line end whether
            // it counts as LF or as CRLF.
            QCOMPARE(CountLineEnds(path, BytesOf(data), std::size_t(data.size()), next), expected.Total());
            qsizetype firstEnd = -1, lastEnd = -1;
            for (qsizetype i = first; i < last; ++i)
                if (EndsLine(whole, i)) {
                    // Positions are kept relative to data, and -1 is left when the block has no
                    // line end.
                    lastEnd = i - first;
                    if (firstEnd < 0)
                        firstEnd = i - first;
                }
            QCOMPARE(FindFirstLineEnd(BytesOf(data), std::size_t(data.size()), next), firstEnd);
            QCOMPARE(FindLastLineEnd(BytesOf(data), std::size_t(data.size()), next), lastEnd);
        }
    }
}

void TestLineIndex::lineColumnOfAPosition_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("pos");
    QTest::addColumn<int>("line");
    QTest::addColumn<int>("column");
    QTest::newRow("empty file") << QByteArray() << 0 << 1 << 1;
    QTest::newRow("first byte") << QByteArray("ab\ncd") << 0 << 1 << 1;
    QTest::newRow("LF belongs to its line") << QByteArray("ab\ncd") << 2 << 1 << 3;
    QTest::newRow("after LF") << QByteArray("ab\ncd") << 3 << 2 << 1;
    QTest::newRow("last byte") << QByteArray("ab\ncd") << 4 << 2 << 2;
    QTest::newRow("append position") << QByteArray("ab\ncd") << 5 << 2 << 3;
    QTest::newRow("CR of CRLF") << QByteArray("ab\r\ncd") << 2 << 1 << 3;
    // The LF of a CRLF still belongs to the line it ends. The next line starts right after it.
    QTest::newRow("LF of CRLF") << QByteArray("ab\r\ncd") << 3 << 1 << 4;
    QTest::newRow("after CRLF") << QByteArray("ab\r\ncd") << 4 << 2 << 1;
    QTest::newRow("after lone CR") << QByteArray("ab\rcd") << 3 << 2 << 1;
    QTest::newRow("LF CR is two line ends") << QByteArray("a\n\rb") << 3 << 3 << 1;
    QTest::newRow("mixed endings") << QByteArray("a\nb\r\nc\rd") << 7 << 4 << 1;
    QTest::newRow("after a final CR") << QByteArray("ab\r") << 3 << 2 << 1;
    QTest::newRow("after a final LF") << QByteArray("ab\n") << 3 << 2 << 1;
    QTest::newRow("empty lines") << QByteArray("\n\n\n") << 2 << 3 << 1;
    QTest::newRow("no line end") << QByteArray(300, 'x') << 299 << 1 << 300;
}

void TestLineIndex::lineColumnOfAPosition()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, pos);
    QFETCH(int, line);
    QFETCH(int, column);
    // Every split of the two pieces and every block length must agree.
    for (qsizetype split = 0; split <= bytes.size(); ++split) {
        for (std::size_t target : BlockTargets) {
            const TTestDocument document(bytes, split);
            TLineIndex index(target);
            index.Build(document.Spans());
            const TLineColumn found = index.LineColumn(document.Spans(), std::size_t(pos));
            QCOMPARE(found.Line, std::uint64_t(line));
            QCOMPARE(found.Column, std::uint64_t(column));
            QCOMPARE(index.Offset(document.Spans(), std::uint64_t(line), std::uint64_t(column)),
                     std::optional<std::size_t>(pos));
        }
    }
}

void TestLineIndex::goToRefusesWhatIsNotInTheDocument_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("line");
    QTest::addColumn<int>("column");
    // Offset should give std::nullopt here, so each such row expects -1.
    QTest::addColumn<int>("offset");  // -1: refused
    QTest::newRow("line 0") << QByteArray("ab\ncd") << 0 << 1 << -1;
    QTest::newRow("column 0") << QByteArray("ab\ncd") << 1 << 0 << -1;
    QTest::newRow("line past the last") << QByteArray("ab\ncd") << 3 << 1 << -1;
    QTest::newRow("column past the LF") << QByteArray("ab\ncd") << 1 << 4 << -1;
    QTest::newRow("column on the LF") << QByteArray("ab\ncd") << 1 << 3 << 2;
    QTest::newRow("column past the CRLF") << QByteArray("ab\r\ncd") << 1 << 5 << -1;
    // Column 3 of the last line is the append position. Anything beyond it is refused.
    QTest::newRow("column past the append position") << QByteArray("ab\ncd") << 2 << 4 << -1;
    QTest::newRow("empty last line") << QByteArray("ab\n") << 2 << 1 << 3;
    QTest::newRow("past the empty last line") << QByteArray("ab\n") << 2 << 2 << -1;
    QTest::newRow("empty file") << QByteArray() << 1 << 2 << -1;
    // A column far past the end of a two-byte line must still be refused.
    QTest::newRow("huge column") << QByteArray("ab") << 1 << std::numeric_limits<int>::max() << -1;
}

void TestLineIndex::goToRefusesWhatIsNotInTheDocument()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, line);
    QFETCH(int, column);
    QFETCH(int, offset);
    for (std::size_t target : BlockTargets) {
        // The document is split in the middle, so rows also reach the second piece.
        const TTestDocument document(bytes, bytes.size() / 2);
        TLineIndex index(target);
        index.Build(document.Spans());
        const std::optional<std::size_t> expected =
            offset < 0 ? std::nullopt : std::optional<std::size_t>(offset);
        QCOMPARE(index.Offset(document.Spans(), std::uint64_t(line), std::uint64_t(column)), expected);
    }
}

void TestLineIndex::randomTextAgreesEverywhere()
{
    QRandomGenerator random(20);
    for (int round = 0; round < 60; ++round) {
        const QByteArray bytes = RandomBytes(random, random.bounded(200), "\r\n\r\nabc");
        const TTestDocument document(bytes, random.bounded(int(bytes.size()) + 1));
        // Rounds cycle through the block targets, so each target gets 15 of the 60 documents.
        TLineIndex index(BlockTargets[std::size_t(round) % BlockTargets.size()]);
        index.Build(document.Spans());
        VerifyEveryPosition(index, document);
    }
}

void TestLineIndex::editsRecountTheLinesTheyChange_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("pos");
    QTest::addColumn<int>("oldCount");
    QTest::addColumn<QByteArray>("newBytes");
    QTest::newRow("add a newline") << QByteArray("abcdef\nghij") << 3 << 0 << QByteArray("\n");
    QTest::newRow("remove a newline") << QByteArray("abc\ndef\nghij") << 3 << 1 << QByteArray();
    QTest::newRow("replace a newline") << QByteArray("abc\ndef\nghij") << 3 << 1 << QByteArray("x");
    // Removing the X leaves the CR and the LF adjacent. The CR before the edit point then stops
    // being a line end, so the recount has to reach back before pos.
    QTest::newRow("join CR and LF") << QByteArray("ab\rX\ncd") << 3 << 1 << QByteArray();
    QTest::newRow("split CRLF") << QByteArray("ab\r\ncd") << 3 << 0 << QByteArray("X");
    // Appending an LF turns a final lone CR into a CRLF without changing the total number of line
    // ends.
    QTest::newRow("LF after a final CR") << QByteArray("ab\r") << 3 << 0 << QByteArray("\n");
    QTest::newRow("CR before a first LF") << QByteArray("\nab") << 0 << 0 << QByteArray("\r");
    // Overwriting the LF leaves a lone CR that becomes a line end of its own.
    QTest::newRow("type over the LF of CRLF") << QByteArray("ab\r\ncd") << 3 << 1 << QByteArray("x");
    QTest::newRow("delete everything") << QByteArray("a\nb\r\nc") << 0 << 6 << QByteArray();
    QTest::newRow("into an empty file") << QByteArray() << 0 << 0 << QByteArray("a\r\nb\n");
    QTest::newRow("paste many lines") << QByteArray("ab\ncd") << 1 << 2 << QByteArray("\r\n1\r2\n").repeated(20);
}

void TestLineIndex::editsRecountTheLinesTheyChange()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, pos);
    QFETCH(int, oldCount);
    QFETCH(QByteArray, newBytes);
    // Block edges and the piece split fall at every place around the edit.
    for (qsizetype split = 0; split <= bytes.size(); ++split) {
        for (std::size_t target : BlockTargets) {
            TTestDocument document(bytes, split);
            TLineIndex index(target);
            index.Build(document.Spans());
            // Edit reads the spans after the replacement and is given the old and new lengths, so
            // the document has to change first.
            document.Replace(pos, oldCount, newBytes);
            index.Edit(document.Spans(), std::size_t(pos), std::size_t(oldCount), std::size_t(newBytes.size()));
            VerifyEveryPosition(index, document);
        }
    }
}

void TestLineIndex::randomEditsKeepIndexAndBlocksRight()
{
    QRandomGenerator random(30);
    constexpr std::size_t target = 16;
    TTestDocument document(RandomBytes(random, 2000, "\r\n\r\nabcdefgh"), 700);
    TLineIndex index(target);
    index.Build(document.Spans());
    // A byte-length counter on the same block structure shows the blocks'
    // lengths staying near the target.
    TBlockIndex<std::uint64_t> lengths(
        [](const TDocumentSpans &, std::size_t from, std::size_t to) { return std::uint64_t(to - from); }, target);
    lengths.Build(document.Spans());
    for (int edit = 0; edit < 300; ++edit) {
        const int size = int(document.Size());
        const int pos = random.bounded(size + 1);
        // At most 40 bytes are removed, and never more than remain after pos.
        const int oldCount = random.bounded(std::min(size - pos, 40) + 1);
        // Every third edit inserts up to 59 bytes. The others insert at most 2, so small edits
        // outnumber large ones.
        const QByteArray newBytes = RandomBytes(random, random.bounded(edit % 3 ? 3 : 60), "\r\nab");
        document.Replace(pos, oldCount, newBytes);
        index.Edit(document.Spans(), std::size_t(pos), std::size_t(oldCount), std::size_t(newBytes.size()));
        lengths.Edit(document.Spans(), std::size_t(pos), std::size_t(oldCount), std::size_t(newBytes.size()));
        QCOMPARE(lengths.Total(), std::uint64_t(document.Size()));
        // A lone block is exempt from the size bounds, since a short document can only have one
        // short block.
        for (std::size_t block = 0; lengths.BlockCount() > 1 && block < lengths.BlockCount(); ++block) {
            // With a target of 16, every block must hold at least 8 bytes and fewer than 32.
            QVERIFY2(lengths.BlockLength(block) >= target / 2 && lengths.BlockLength(block) < 2 * target,
                     qPrintable(QStringLiteral("edit %1: block %2 has %3 bytes").arg(edit).arg(block).arg(lengths.BlockLength(block))));
            QCOMPARE(lengths.BlockCount(block), std::uint64_t(lengths.BlockLength(block)));
        }
        // The full check is quadratic in the document length, so it runs every tenth edit and once
        // more at the end.
        if (edit % 10 == 0)
            VerifyEveryPosition(index, document);
    }
    VerifyEveryPosition(index, document);
}

void TestLineIndex::lineEndStyles()
{
    QCOMPARE(LineEndStyle({}), TLineEndStyle::None);
    // The counts are given in the order LF, CRLF, CR, as the three single-kind cases show.
    QCOMPARE(LineEndStyle({3, 0, 0}), TLineEndStyle::Lf);
    QCOMPARE(LineEndStyle({0, 3, 0}), TLineEndStyle::CrLf);
    QCOMPARE(LineEndStyle({0, 0, 3}), TLineEndStyle::Cr);
    // Any two kinds together give Mixed, even when one outnumbers the other five to one.
    QCOMPARE(LineEndStyle({0, 5, 1}), TLineEndStyle::Mixed);
}

QTEST_APPLESS_MAIN(TestLineIndex)
#include "tst_lineindex.moc"
