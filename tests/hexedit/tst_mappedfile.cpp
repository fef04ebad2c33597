// Large files are mapped instead of read. Another process that writes,
// truncates or appends to the file meanwhile must neither change the open
// document nor crash the program; a file that someone holds open for
// writing is read as before.
#include "hexeditor.h"
#include "testsupport.h"

#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QtTest>

namespace {

constexpr int kSize = 24 << 20; // above the size from which files are mapped

QByteArray Pattern()
{
    QByteArray bytes(kSize, Qt::Uninitialized);
    for (int i = 0; i < kSize; ++i)
        bytes[i] = char((i * 7) % 251);
    return bytes;
}

QByteArray ReadFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

bool WriteFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Whether this process maps the file.
bool Mapped(const QString &path)
{
    return ReadFile(QStringLiteral("/proc/self/maps")).contains(QFile::encodeName(path));
}

// Runs a shell command on the file in another process, with this program's
// events going on meanwhile as they do in the window; true when it ended
// well within the time the system lets a writer wait for a lease.
bool RunWriter(const QString &command, const QString &path)
{
    QProcess writer;
    QSignalSpy finished(&writer, &QProcess::finished);
    writer.start(QStringLiteral("sh"), {QStringLiteral("-c"), command, QStringLiteral("sh"), path});
    return finished.wait(30000) && writer.exitStatus() == QProcess::NormalExit && writer.exitCode() == 0;
}

} // namespace

class TestMappedFile : public QObject {
    Q_OBJECT

private slots:
    void anotherProcessChangingTheFileLeavesTheDocumentAlone_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QByteArray>("fileAfter"); // what the writer left in the file
        QTest::addColumn<bool>("copyingStarted");
        const QByteArray original = Pattern();
        QByteArray inPlace = original;
        inPlace.replace(4096, 4, "XXXX");
        QTest::newRow("overwritten") << QStringLiteral("printf new > \"$1\"") << QByteArray("new") << false;
        // truncate(2) waits for the lease; the truncate command opens without
        // waiting, is refused while the lease is held, and tries again.
        QTest::newRow("truncated") << QStringLiteral("perl -e 'truncate($ARGV[0], 0) or exit 1' \"$1\"")
                                   << QByteArray() << false;
        const QString retried = QStringLiteral(
            "for i in $(seq 600); do truncate -s 0 \"$1\" 2>/dev/null && exit 0; sleep 0.05; done; exit 1");
        QTest::newRow("truncated by a writer that does not wait") << retried << QByteArray() << false;
        QTest::newRow("written in place")
            << QStringLiteral("printf XXXX | dd of=\"$1\" bs=1 seek=4096 conv=notrunc status=none") << inPlace << false;
        QTest::newRow("appended") << QStringLiteral("printf tail >> \"$1\"") << original + "tail" << false;
        QTest::newRow("truncated after the copying started")
            << QStringLiteral("perl -e 'truncate($ARGV[0], 0) or exit 1' \"$1\"") << QByteArray() << true;
    }
    void anotherProcessChangingTheFileLeavesTheDocumentAlone()
    {
        QFETCH(QString, command);
        QFETCH(QByteArray, fileAfter);
        QFETCH(bool, copyingStarted);
        const QByteArray original = Pattern();
        const QString path = TestTempDir() + QStringLiteral("/mapped.bin");
        QVERIFY(WriteFile(path, original));

        THexEditor editor;
        editor.resize(900, 400);
        editor.LoadFromFile(path);
        QVERIFY2(Mapped(path), "the file was read instead of mapped: no lease on this file system?");
        // Without events the copying waits until the writer asks for the lease.
        if (copyingStarted)
            QCoreApplication::processEvents();

        // An edit before the file's pages are replaced survives it.
        editor.InsertBuffer("ab", 2, 0);

        QVERIFY(RunWriter(command, path));
        QCOMPARE(ReadFile(path), fileAfter);
        QByteArray edited = "ab" + original;
        QCOMPARE(ContentsOf(editor), edited);

        // The document is the program's own: it can be edited and saved.
        editor.InsertBuffer("cd", 2, kSize / 2);
        editor.WriteBuffer("ef", kSize, 2);
        edited.insert(kSize / 2, "cd").replace(kSize, 2, "ef");
        QCOMPARE(ContentsOf(editor), edited);
        const QString copy = TestTempDir() + QStringLiteral("/copy.bin");
        editor.SaveToFile(copy, true);
        QCOMPARE(ReadFile(copy), edited);
    }

    // A mapped load reports its progress as a read does, and a cancel ends it
    // as it ends a read: the previous document stays, the file no longer
    // mapped.
    void aMappedLoadReportsProgressAndCanBeCancelled()
    {
        const QString path = TestTempDir() + QStringLiteral("/cancelled.bin");
        QVERIFY(WriteFile(path, Pattern()));
        THexEditor editor;
        LoadBytes(editor, QByteArray("previous"));
        QList<int> reports;
        editor.OnProgress = [&](QObject *, THexProgressKind kind, const QString &name, Byte percent, bool &cancel) {
            QCOMPARE(kind, pkLoad);
            QCOMPARE(name, path);
            QVERIFY(Mapped(path));
            reports.append(percent);
            cancel = percent >= 50;
        };
        QCOMPARE(ErrorOf([&] { editor.LoadFromFile(path); }), QStringLiteral("Operation cancelled"));
        QCOMPARE(reports.first(), 0);
        QCOMPARE(reports.last(), 50);
        QVERIFY(std::is_sorted(reports.begin(), reports.end()));
        QCOMPARE(ContentsOf(editor), QByteArray("previous"));
        QVERIFY(editor.FileName() != path);
        QVERIFY(!Mapped(path));
    }

    void aFileOpenForWritingElsewhereIsRead()
    {
        const QByteArray original = Pattern();
        const QString path = TestTempDir() + QStringLiteral("/held.bin");
        QVERIFY(WriteFile(path, original));
        QFile holder(path);
        QVERIFY(holder.open(QIODevice::ReadWrite));

        THexEditor editor;
        editor.LoadFromFile(path);
        QVERIFY(!Mapped(path));
        QCOMPARE(ContentsOf(editor), original);
        // Its writer changes the file, not the document.
        QVERIFY(holder.write("changed") == 7 && holder.flush());
        QCOMPARE(ContentsOf(editor), original);
    }
};

QTEST_MAIN(TestMappedFile)
#include "tst_mappedfile.moc"
