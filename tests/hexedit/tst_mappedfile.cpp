// Large files are mapped instead of read. Another process that writes,
// truncates or appends to the file meanwhile must neither change the open
// document nor crash the program; a file that someone holds open for
// writing is read as before.
#include "hexeditor.h"
#include "testsupport.h"

#include <QFileInfo>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QtTest>
#include <fcntl.h>
#include <unistd.h>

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

// The handles of this process that hold a read lease on the file.
QList<int> LeaseHandles(const QString &path)
{
    QList<int> handles;
    const QByteArray wanted = QFile::encodeName(QFileInfo(path).canonicalFilePath());
    for (int handle = 0; handle < 1024; ++handle) {
        char target[4096];
        const QByteArray link = "/proc/self/fd/" + QByteArray::number(handle);
        const ssize_t length = readlink(link.constData(), target, sizeof target);
        if (length > 0 && QByteArray(target, length) == wanted && fcntl(handle, F_GETLEASE) == F_RDLCK)
            handles.append(handle);
    }
    return handles;
}

// Gives the leases on the file up, as the system does when a writer has
// waited for the break time: so a test stands for a program that was
// stopped (or too slow) for that long, without the wait.
bool LoseLeases(const QString &path)
{
    const QList<int> handles = LeaseHandles(path);
    for (int handle : handles)
        fcntl(handle, F_SETLEASE, F_UNLCK);
    return !handles.isEmpty();
}

// The same with this program's thread held meanwhile, as when it is stopped.
bool RunWriterWhileHeld(const QString &command, const QString &path)
{
    QProcess writer;
    writer.start(QStringLiteral("sh"), {QStringLiteral("-c"), command, QStringLiteral("sh"), path});
    return writer.waitForFinished(30000) && writer.exitStatus() == QProcess::NormalExit && writer.exitCode() == 0;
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

    // Another program that outlasts the lease while the program is stopped
    // (here: the control's thread does not run and the lease is gone) may
    // truncate or write the file under the document. The document then
    // holds zeros where the file was cut off; that and any write are told,
    // naming the file, and the document is marked as changed.
    void aWriterThatOutlastsTheLeaseIsToldNotFatal_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("told");
        QTest::addColumn<int>("cut"); // where the writer cut the file off; -1: not at all
        QTest::newRow("truncated") << QStringLiteral("perl -e 'truncate($ARGV[0], 12345) or exit 1' \"$1\"")
                                   << QStringLiteral("was cut short by another program") << 12345;
        QTest::newRow("truncated to nothing") << QStringLiteral("printf '' > \"$1\"")
                                              << QStringLiteral("was cut short by another program") << 0;
        QTest::newRow("written in place")
            << QStringLiteral("printf XXXX | dd of=\"$1\" bs=1 seek=4096 conv=notrunc status=none")
            << QStringLiteral("was changed by another program") << -1;
    }
    void aWriterThatOutlastsTheLeaseIsToldNotFatal()
    {
        QFETCH(QString, command);
        QFETCH(QString, told);
        QFETCH(int, cut);
        const QByteArray original = Pattern();
        const QString path = TestTempDir() + QStringLiteral("/outlasted.bin");
        QVERIFY(WriteFile(path, original));

        THexEditor editor;
        QStringList messages;
        editor.OnFileTrouble = [&](const QString &message) { messages.append(message); };
        editor.LoadFromFile(path);
        QVERIFY2(Mapped(path), "the file was read instead of mapped: no lease on this file system?");
        editor.WriteBuffer("ab", kSize - 2, 2); // an edit near the end, on a page of the file
        QVERIFY(LoseLeases(path));

        QVERIFY(RunWriterWhileHeld(command, path));
        // Every byte is read: none of this may end the program.
        const QByteArray contents = ContentsOf(editor);
        QTRY_VERIFY(!messages.isEmpty());
        QCOMPARE(messages.size(), 1);
        QVERIFY2(messages.first().startsWith(path + QLatin1Char(' ') + told), qPrintable(messages.first()));
        QVERIFY(editor.Modified());
        QVERIFY(editor.FileChangedOnDisk());
        QCOMPARE(contents.size(), kSize);
        if (cut >= 0) {
            // The bytes after the cut read as zero (the edit there is gone
            // with the file's page), and the message says from where.
            const int firstLost = (cut + 4095) / 4096 * 4096;
            QCOMPARE(contents.left(cut), original.left(cut));
            QCOMPARE(contents.mid(cut), QByteArray(kSize - cut, '\0'));
            const QString range = QStringLiteral("Bytes 0x%1 to 0x%2 ").arg(firstLost, 0, 16).arg(kSize - 1, 0, 16);
            QVERIFY2(messages.first().contains(range), qPrintable(messages.first()));
        }
        // The document is the program's own now: it can be edited and saved.
        QTRY_VERIFY(!Mapped(path));
        editor.WriteBuffer("cd", 0, 2);
        const QString copy = TestTempDir() + QStringLiteral("/outlasted-copy.bin");
        editor.SaveToFile(copy, true);
        QCOMPARE(ReadFile(copy), QByteArray("cd") + contents.mid(2));
    }

    // A second document of a file that is mapped and leased elsewhere can
    // be saved over it, and opening it breaks no lease.
    void reopeningALeasedFileKeepsItWritableAndTheLease()
    {
        const QString path = TestTempDir() + QStringLiteral("/twice.bin");
        QVERIFY(WriteFile(path, Pattern()));
        THexEditor first;
        first.LoadFromFile(path);
        QCOMPARE(LeaseHandles(path).size(), 1);
        THexEditor second;
        second.LoadFromFile(path);
        QVERIFY(!second.ReadOnlyFile());
        QCOMPARE(LeaseHandles(path).size(), 2);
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
