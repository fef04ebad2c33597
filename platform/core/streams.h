// Byte streams: the base with position and size, a file stream for reading,
// a file stream that replaces its target only when every byte is on disk,
// and the checked block reads and writes that raise on a short transfer.
#pragma once

#include "fileidentity.h"
#include "sysutils.h"

#include <QByteArray>
#include <QString>
#include <cstdint>

// A file was changed by another program between being read and being
// replaced.
class EFileChanged : public Exception {
public:
    using Exception::Exception;
};

// A stream could not read or write the bytes asked for.
class EStreamError : public Exception {
public:
    using Exception::Exception;
};

// A block of memory could not be had.
class EOutOfMemory : public Exception {
public:
    using Exception::Exception;
};

class TStream {
public:
    virtual ~TStream() = default;
    // Transfers up to count bytes at the position and advances it; returns
    // the number transferred.
    virtual std::int64_t Read(void *buffer, std::int64_t count) = 0;
    virtual std::int64_t Write(const void *buffer, std::int64_t count) = 0;
    virtual std::int64_t Size() const = 0;
    virtual void SetSize(std::int64_t size) = 0;
    std::int64_t Position() const { return FPosition; }
    virtual void SetPosition(std::int64_t position) { FPosition = position; }
    // Exactly count bytes, or EStreamError.
    void ReadBuffer(void *buffer, std::int64_t count);
    void WriteBuffer(const void *buffer, std::int64_t count);

protected:
    std::int64_t FPosition = 0;
};

// What kind of file system object a file stream has open.
enum TFileKind { fkRegular, fkDirectory, fkOther };

// A file opened for reading. The open never blocks, so that a FIFO or a
// device cannot hang the program. The size is taken when the file is
// opened: a file that grows meanwhile is read up to that size, and one that
// shrinks makes Read raise instead of returning bytes it no longer has.
// A file whose size the system does not report (those of /proc and /sys)
// is read to its end when opened, and its size is what it held.
class TFileStream : public TStream {
public:
    // Raises EFOpenError when the file cannot be opened.
    explicit TFileStream(const QString &fileName);
    ~TFileStream() override;
    TFileStream(const TFileStream &) = delete;
    TFileStream &operator=(const TFileStream &) = delete;

    std::int64_t Read(void *buffer, std::int64_t count) override;
    // Read-only: raises EStreamError.
    std::int64_t Write(const void *buffer, std::int64_t count) override;
    std::int64_t Size() const override { return FSize; }
    void SetSize(std::int64_t size) override;
    TFileKind Kind() const { return FKind; }
    // The file as it was when opened.
    const TFileIdentity &Identity() const { return FIdentity; }

private:
    void ReadWhole();

    QString FFileName;
    TFileIdentity FIdentity;
    QByteArray FWhole; // the bytes of a file read when opened
    bool FReadWhole = false;
    int FHandle = -1;
    std::int64_t FSize = 0;
    TFileKind FKind = fkOther;
};

// A new file written in place of a target, safely: the bytes go to a
// temporary file in the target's folder, and Commit flushes it to disk and
// renames it over the target. Until then the target is untouched. The
// temporary file has no name (O_TMPFILE) until the instant before the
// rename, so that a process killed at any moment leaves nothing behind;
// where the file system has no such files it is a hidden named one, which
// a stream destroyed without Commit removes. A replaced file keeps
// its permission bits (and its owner where allowed); a target that is a
// symbolic link is resolved, so the link's final target is replaced.
class TSaveFileStream : public TStream {
public:
    // Raises EFOpenError "Cannot create file "%s". %s" when the temporary
    // file cannot be created or the target is not a regular file.
    explicit TSaveFileStream(const QString &fileName);
    ~TSaveFileStream() override;
    TSaveFileStream(const TSaveFileStream &) = delete;
    TSaveFileStream &operator=(const TSaveFileStream &) = delete;

    std::int64_t Read(void *buffer, std::int64_t count) override;
    // Raises EStreamError when the system refuses the bytes (a full disk).
    std::int64_t Write(const void *buffer, std::int64_t count) override;
    std::int64_t Size() const override { return FSize; }
    void SetSize(std::int64_t size) override;
    // Flushes the bytes to disk and puts the file in the target's place;
    // raises EStreamError (the target then stays as it was).
    void Commit();
    // The same, but only over the target as expected: raises EFileChanged,
    // writing nothing, when the target is not (or no longer) that file in
    // that state. The check is made the instant before the rename.
    void Commit(const TFileIdentity &expected);

private:
    [[noreturn]] void RaiseWriteError(int error) const;
    void Discard();
    void Replace(const TFileIdentity *expected);

    QString FFileName;
    QByteArray FTargetPath;
    QByteArray FTempPath; // empty while the temporary file has no name
    int FHandle = -1;
    std::int64_t FSize = 0;
};
