// The command line's block reader: whatever each block keeps of the one
// before, from a file, a part of one or a pipe, the blocks give the bytes
// at their offsets, up to the end or to where the reader was told to stop.
#include "blockreader.h"

#include "tempdirs.h"

#include <QFile>
#include <QScopeGuard>
#include <QTest>
#include <fcntl.h>
#include <thread>
#include <unistd.h>

namespace {

// Letters a to z from i*7 mod 26, shifted by one more every 251 bytes. Each block is checked
// against the same bytes taken at its offset.
QByteArray Content(int size)
{
    QByteArray content(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        content[i] = char('a' + (i * 7 + i / 251) % 26);
    return content;
}

} // namespace

class TestBlockReader : public QObject {
    Q_OBJECT

private slots:
    void blocksGiveTheFile_data();
    void blocksGiveTheFile();
};

void TestBlockReader::blocksGiveTheFile_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("pipe");
    // The bytes the blocks keep, in turn; -1: all of the block.
    QTest::addColumn<QList<qint64>>("kept");
    QTest::addColumn<qint64>("from"); // a part from there on (pread); -1: the whole file
    QTest::addColumn<qint64>("stop"); // no byte read from there on; -1: none
    // Blocks of 4 KiB.
    QTest::newRow("one short block") << 3000 << false << QList<qint64>{100} << qint64(-1) << qint64(-1);
    QTest::newRow("nothing kept") << 300000 << false << QList<qint64>{0} << qint64(-1) << qint64(-1);
    QTest::newRow("kept here and there") << 300000 << false << QList<qint64>{500, 9000, 0, 9000} << qint64(-1)
                                         << qint64(-1);
    QTest::newRow("every block kept whole") << 100000 << false << QList<qint64>{-1} << qint64(-1) << qint64(-1);
    QTest::newRow("stopped") << 300000 << false << QList<qint64>{500} << qint64(-1) << qint64(123457);
    // A stop past the 30000-byte file ends at the file's end.
    QTest::newRow("stopped past the end") << 30000 << false << QList<qint64>{500} << qint64(-1) << qint64(40000);
    QTest::newRow("a part") << 300000 << false << QList<qint64>{500, 0} << qint64(150001) << qint64(-1);
    // The stop is a file offset, not one counted from the part, so the blocks here run from 100 to
    // 9000.
    QTest::newRow("a part, stopped") << 300000 << false << QList<qint64>{500} << qint64(100) << qint64(9000);
    QTest::newRow("pipe, kept") << 300000 << true << QList<qint64>{500, 9000} << qint64(-1) << qint64(-1);
    QTest::newRow("pipe, every block kept whole") << 100000 << true << QList<qint64>{-1} << qint64(-1) << qint64(-1);
}

void TestBlockReader::blocksGiveTheFile()
{
    QFETCH(int, size);
    QFETCH(bool, pipe);
    QFETCH(QList<qint64>, kept);
    QFETCH(qint64, from);
    QFETCH(qint64, stop);
    const QByteArray content = Content(size);
    const QString path = TestTempDir() + QStringLiteral("/blocks.txt");
    WriteTestFile(path, content);
    TBlockReader reader(4096);
    std::jthread writer;
    // The descriptor is opened for every row but only OpenPart uses it. The guard closes it on any
    // return, QVERIFY failures included.
    const int file = open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    QVERIFY(file >= 0);
    const auto closeFile = qScopeGuard([file] { close(file); });
    if (pipe) {
        int ends[2];
        QCOMPARE(::pipe(ends), 0);
        // The writer feeds the pipe in 7000-byte pieces that do not line up with the 4096-byte
        // blocks. It closes its end when done so the reader sees the end, and the jthread joins
        // when the test returns.
        writer = std::jthread([&content, end = ends[1]] {
            for (qsizetype at = 0; at < content.size();) {
                const ssize_t put = write(end, content.constData() + at, std::size_t(std::min<qsizetype>(
                                                                            7000, content.size() - at)));
                if (put <= 0)
                    break;
                at += put;
            }
            close(end);
        });
        QVERIFY(reader.OpenHandle(ends[0]));
    } else if (from >= 0) {
        QVERIFY(reader.OpenPart(file, std::uint64_t(from)));
    } else {
        QVERIFY(reader.Open(QFile::encodeName(path).toStdString()));
    }
    if (stop >= 0)
        reader.StopAt(std::uint64_t(stop));
    const std::uint64_t start = from >= 0 ? std::uint64_t(from) : 0;
    // Reading ends at the file's end or at the stop, whichever comes first. For the stopped row
    // that is min(300000, 123457) = 123457.
    const std::uint64_t expectedEnd =
        std::min<std::uint64_t>(std::uint64_t(size), stop >= 0 ? std::uint64_t(stop) : UINT64_MAX);
    QVERIFY(reader.First());
    QCOMPARE(reader.Offset(), start);
    std::uint64_t end = start; // the end of the bytes given so far
    bool have = true;
    // Each block must start no later than the previous one ended, reach at least that far, and
    // hold the file's bytes at its offset. Next is passed the bytes consumed, Size minus keep, so
    // keeping 500 of a 4096-byte block calls Next(3596).
    for (qsizetype block = 0; have; ++block) {
        const std::uint64_t offset = reader.Offset();
        QVERIFY(offset <= end);
        QVERIFY(offset + reader.Size() >= end);
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(reader.Data()), qsizetype(reader.Size())),
                 content.mid(qsizetype(offset), qsizetype(reader.Size())));
        end = offset + reader.Size();
        const qint64 wanted = kept[block % kept.size()];
        // A kept value of -1 consumes nothing: after Next(0), the following block must still hold
        // all of this one.
        const std::size_t keep = wanted < 0 ? reader.Size() : std::min(std::size_t(wanted), reader.Size());
        have = reader.Next(reader.Size() - keep);
    }
    // Once Next returns false, the reader must report no error and be at its end, and the blocks
    // must have reached exactly expectedEnd.
    QVERIFY2(reader.Error().empty(), reader.Error().c_str());
    QVERIFY(reader.AtEnd());
    QCOMPARE(end, expectedEnd);
}

QTEST_GUILESS_MAIN(TestBlockReader)
#include "tst_blockreader.moc"
