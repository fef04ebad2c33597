// The command line's block reader: whatever each block keeps of the one
// before, read straight or ahead by its thread, from a file or a pipe, the
// blocks give the file's bytes at their offsets, and the reader tells a
// file that shrank while it was read.
#include "blockreader.h"

#include "tempdirs.h"

#include <QFile>
#include <QTest>
#include <fcntl.h>
#include <thread>
#include <unistd.h>

namespace {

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
    void shrunkWhileRead();
};

void TestBlockReader::blocksGiveTheFile_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("pipe");
    // The bytes the blocks keep, in turn; -1: all of the block.
    QTest::addColumn<QList<qint64>>("kept");
    QTest::addColumn<bool>("ahead");
    // Blocks of 4 KiB: chunks of 16 KiB read ahead, with 512 bytes of room
    // before each for what the block before keeps.
    QTest::newRow("one short block") << 3000 << false << QList<qint64>{100} << false;
    QTest::newRow("less than a chunk after the first block") << 4096 + 16000 << false << QList<qint64>{100} << false;
    QTest::newRow("read ahead, nothing kept") << 300000 << false << QList<qint64>{0} << true;
    QTest::newRow("read ahead, kept before the chunk") << 300000 << false << QList<qint64>{500} << true;
    QTest::newRow("read ahead, kept in the buffer") << 300000 << false << QList<qint64>{9000} << true;
    QTest::newRow("read ahead, kept here and there") << 300000 << false << QList<qint64>{500, 9000, 0, 9000} << true;
    QTest::newRow("read ahead, every block kept whole") << 100000 << false << QList<qint64>{-1} << true;
    QTest::newRow("pipe, kept") << 300000 << true << QList<qint64>{500, 9000} << false;
    QTest::newRow("pipe, every block kept whole") << 100000 << true << QList<qint64>{-1} << false;
}

void TestBlockReader::blocksGiveTheFile()
{
    QFETCH(int, size);
    QFETCH(bool, pipe);
    QFETCH(QList<qint64>, kept);
    QFETCH(bool, ahead);
    const QByteArray content = Content(size);
    const QString path = TestTempDir() + QStringLiteral("/blocks.txt");
    WriteTestFile(path, content);
    TBlockReader reader(4096);
    std::jthread writer;
    if (pipe) {
        int ends[2];
        QCOMPARE(::pipe(ends), 0);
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
    } else {
        QVERIFY(reader.Open(QFile::encodeName(path).toStdString()));
    }
    QVERIFY(reader.First());
    bool wasAhead = false;
    std::uint64_t end = 0; // the end of the bytes given so far
    bool have = true;
    for (qsizetype block = 0; have; ++block) {
        const std::uint64_t offset = reader.Offset();
        QVERIFY(offset <= end);
        QVERIFY(offset + reader.Size() >= end);
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(reader.Data()), qsizetype(reader.Size())),
                 content.mid(qsizetype(offset), qsizetype(reader.Size())));
        end = offset + reader.Size();
        const qint64 wanted = kept[block % kept.size()];
        const std::size_t keep = wanted < 0 ? reader.Size() : std::min(std::size_t(wanted), reader.Size());
        have = reader.Next(reader.Size() - keep);
        wasAhead = wasAhead || reader.ReadsAhead();
    }
    QVERIFY2(reader.Error().empty(), reader.Error().c_str());
    QVERIFY(reader.AtEnd());
    QCOMPARE(end, std::uint64_t(size));
    QCOMPARE(wasAhead, ahead);
    QCOMPARE(reader.ReadUnchanged(), !pipe);
}

// Truncated by another program while it is read ahead: the reader ends
// where the file now ends, and says the file changed.
void TestBlockReader::shrunkWhileRead()
{
    const QByteArray content = Content(1 << 20);
    const QString path = TestTempDir() + QStringLiteral("/shrunk.txt");
    WriteTestFile(path, content);
    TBlockReader reader(4096);
    QVERIFY(reader.Open(QFile::encodeName(path).toStdString()));
    QVERIFY(reader.First());
    QVERIFY(reader.Next(reader.Size()));
    QVERIFY(reader.ReadsAhead());
    QCOMPARE(truncate(QFile::encodeName(path).constData(), 100000), 0);
    std::uint64_t end = 0;
    do
        end = reader.Offset() + reader.Size();
    while (reader.Next(reader.Size()));
    QVERIFY(reader.Error().empty());
    // The thread is at most three chunks ahead: all it read came before
    // the new end.
    QCOMPARE(end, std::uint64_t(100000));
    QVERIFY(!reader.ReadUnchanged());
}

QTEST_GUILESS_MAIN(TestBlockReader)
#include "tst_blockreader.moc"
