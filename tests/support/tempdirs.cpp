/*
 * Writes and reads the tests' files, hands out one temporary directory per run, and makes a folder
 * unwritable for as long as a TUnwritableDir object lives, restoring it in the destructor.
 */
#include "tempdirs.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <unistd.h>

void WriteTestFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(content), content.size());
}

QByteArray ReadTestFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString TestTempDir()
{
    // Created on the first call, so every later call returns the same path; the directory is
    // removed when the static is destroyed at program exit.
    static QTemporaryDir dir;
    return dir.path();
}

TUnwritableDir::TUnwritableDir(const QString &path) : FPath(path)
{
    QDir().mkpath(path);
    if (geteuid() == 0) {
        FMounted = QProcess::execute(QStringLiteral("mount"),
                                     {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                                      QStringLiteral("ro,size=1m"), QStringLiteral("none"), path})
            == 0;
    } else {
        QFile::setPermissions(path, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup
                                        | QFile::ReadOther | QFile::ExeOther);
    }
    QFile probe(path + QStringLiteral("/probe"));
    // Ready only if opening the probe for writing fails; if it opened, the created probe is
    // removed so the folder is left empty.
    FReady = !probe.open(QIODevice::WriteOnly);
    if (!FReady)
        probe.remove();
}

TUnwritableDir::~TUnwritableDir()
{
    if (FMounted)
        QProcess::execute(QStringLiteral("umount"), {FPath});
    else
        QFile::setPermissions(FPath, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

