// A save killed at any moment leaves the target as it was and nothing
// beside it: the bytes go to a file without a name until the instant
// before the rename.
#include "streams.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

class TestSaveKill : public QObject {
    Q_OBJECT

private slots:
    void aSaveKilledPartWayLeavesOnlyTheOldTarget_data()
    {
        QTest::addColumn<qint64>("written"); // bytes written before the kill
        QTest::newRow("just created") << qint64(0);
        QTest::newRow("4 MiB written") << qint64(4 << 20);
    }
    void aSaveKilledPartWayLeavesOnlyTheOldTarget()
    {
        QFETCH(qint64, written);
        QTemporaryDir folder;
        const QString target = folder.filePath(QStringLiteral("target.bin"));
        QFile old(target);
        QVERIFY(old.open(QIODevice::WriteOnly) && old.write("old") == 3);
        old.close();

        const pid_t child = fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            // Only system calls and the stream here: the child is killed as
            // kill -9 would kill a saving program.
            TSaveFileStream save(target);
            const QByteArray bytes(written, 'n');
            save.WriteBuffer(bytes.constData(), bytes.size());
            raise(SIGKILL);
            _exit(0);
        }
        int status = 0;
        QCOMPARE(waitpid(child, &status, 0), child);
        QVERIFY(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

        const QStringList entries =
            QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        QCOMPARE(entries, QStringList{QStringLiteral("target.bin")});
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), QByteArray("old"));
    }

    void aCommittedSaveLeavesOnlyTheNewTarget()
    {
        QTemporaryDir folder;
        const QString target = folder.filePath(QStringLiteral("target.bin"));
        {
            TSaveFileStream save(target);
            save.WriteBuffer("new", 3);
            save.Commit();
        }
        QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{QStringLiteral("target.bin")});
        QFile file(target);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("new"));
    }
};

QTEST_GUILESS_MAIN(TestSaveKill)
#include "tst_savekill.moc"
