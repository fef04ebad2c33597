// Temporary folders for the test programs (one per run, and one that this
// process cannot write) and the files the tests put in them.
#pragma once

#include <QByteArray>
#include <QString>

// Writes the file; the test fails when it cannot.
void WriteTestFile(const QString &path, const QByteArray &content);
// The file's bytes; empty when it cannot be read.
QByteArray ReadTestFile(const QString &path);

// A fresh temporary directory's path for the running test (removed at exit).
QString TestTempDir();

// A folder this process cannot write, for the length of a test: as root
// (whom mode bits do not stop) a read-only tmpfs is mounted on it, otherwise
// its mode becomes 0555. Ready() tells whether a write into it really fails;
// a test that needs it must fail, not skip, when it is not ready.
class TUnwritableDir {
public:
    explicit TUnwritableDir(const QString &path);
    ~TUnwritableDir();
    TUnwritableDir(const TUnwritableDir &) = delete;
    TUnwritableDir &operator=(const TUnwritableDir &) = delete;
    bool Ready() const { return FReady; }
    const QString &Path() const { return FPath; }

private:
    QString FPath;
    bool FMounted = false;
    bool FReady = false;
};

