#include "streams.h"

#include "filenames.h"

#include <QFile>
#include <QRandomGenerator>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace {

// The largest transfer handed to one system call.
constexpr std::int64_t kMaxTransfer = std::int64_t(1) << 30;

QString CannotOpenFile(const QString &fileName, const QString &reason)
{
    return QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, reason);
}

QString FileChangedMessage(const QString &fileName)
{
    return QStringLiteral("Cannot write file \"%1\". Another program changed it while it was read; it was left as it is")
        .arg(fileName);
}

QString CannotCreateFile(const QString &fileName, const QString &reason)
{
    return QStringLiteral("Cannot create file \"%1\". %2").arg(fileName, reason);
}

// Files whose size the system does not know ahead: those of /proc report
// 0 and those of /sys a page, whatever they hold. They are read to their
// end, as a plain read of them does.
bool SizeUnknown(int handle, const struct stat &st)
{
    struct statfs fs {};
    return st.st_size == 0
           || (fstatfs(handle, &fs) == 0
               && (static_cast<unsigned long>(fs.f_type) == PROC_SUPER_MAGIC
                   || static_cast<unsigned long>(fs.f_type) == SYSFS_MAGIC));
}

TFileKind KindOf(mode_t mode)
{
    if (S_ISREG(mode))
        return fkRegular;
    return S_ISDIR(mode) ? fkDirectory : fkOther;
}

QByteArray DirectoryOf(const QByteArray &path)
{
    const qsizetype cut = path.lastIndexOf('/');
    if (cut < 0)
        return QByteArrayLiteral(".");
    return cut == 0 ? QByteArrayLiteral("/") : path.left(cut);
}

// Follows symbolic links until the path names no link (or nothing yet).
// Returns false with errno set when a link cannot be read or they loop.
bool ResolveLinks(QByteArray &path)
{
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (lstat(path.constData(), &st) != 0)
            return errno == ENOENT;
        if (!S_ISLNK(st.st_mode))
            return true;
        QByteArray target(PATH_MAX, '\0');
        const ssize_t length = readlink(path.constData(), target.data(), std::size_t(target.size()));
        if (length < 0)
            return false;
        target.truncate(length);
        path = target.startsWith('/') ? target : DirectoryOf(path) + '/' + target;
    }
    errno = ELOOP;
    return false;
}

// The permission bits a newly created file gets: 0666 less the umask.
mode_t NewFileMode()
{
    mode_t mask = 022;
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (line.startsWith("Umask:")) {
                bool ok = false;
                const uint value = line.mid(6).trimmed().toUInt(&ok, 8);
                if (ok)
                    mask = mode_t(value);
            }
        }
    }
    return 0666 & ~mask;
}

// Hidden, beside the target, and short enough for any name the target may
// have; six characters follow.
QByteArray TempNamePrefix(const QByteArray &target)
{
    const qsizetype cut = target.lastIndexOf('/');
    return target.left(cut + 1) + '.' + target.mid(cut + 1).left(200) + '.';
}

// Gives an open file without a name (O_TMPFILE) a free name with the
// prefix; empty, with errno set, when it cannot.
QByteArray LinkUnnamedFile(int handle, const QByteArray &prefix)
{
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(handle);
    for (int attempt = 0; attempt < 100; ++attempt) {
        QByteArray name = prefix;
        for (int i = 0; i < 6; ++i)
            name += letters[QRandomGenerator::global()->bounded(int(sizeof letters - 1))];
        if (linkat(AT_FDCWD, self.constData(), AT_FDCWD, name.constData(), AT_SYMLINK_FOLLOW) == 0)
            return name;
        if (errno != EEXIST)
            return {};
    }
    return {};
}

void SyncDirectory(const QByteArray &directory)
{
    const int handle = open(directory.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (handle >= 0) {
        fsync(handle); // best effort: the data itself is already on disk
        close(handle);
    }
}

} // namespace

// ---- TStream -------------------------------------------------------------------

void TStream::ReadBuffer(void *buffer, std::int64_t count)
{
    if (count < 0 || (count > 0 && Read(buffer, count) != count))
        throw EStreamError(QStringLiteral("Stream read error"));
}

void TStream::WriteBuffer(const void *buffer, std::int64_t count)
{
    if (count < 0 || (count > 0 && Write(buffer, count) != count))
        throw EStreamError(QStringLiteral("Stream write error"));
}

// ---- TFileStream ---------------------------------------------------------------

TFileStream::TFileStream(const QString &fileName) : FFileName(fileName)
{
    const QByteArray path = NativeFileName(fileName);
    FHandle = path.isEmpty() ? -1 : open(path.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (FHandle < 0)
        throw EFOpenError(CannotOpenFile(fileName, SysErrorMessage(errno)));
    struct stat st {};
    if (fstat(FHandle, &st) != 0) {
        const int error = errno;
        close(FHandle);
        throw EFOpenError(CannotOpenFile(fileName, SysErrorMessage(error)));
    }
    FIdentity = TFileIdentity::OfStat(st);
    FKind = KindOf(st.st_mode);
    FSize = FKind == fkRegular ? std::int64_t(st.st_size) : 0;
    if (FKind == fkRegular && SizeUnknown(FHandle, st))
        ReadWhole();
}

void TFileStream::ReadWhole()
{
    constexpr qsizetype kChunk = 65536;
    // Such files hold a few pages of text; one that never ends (or /proc/kcore)
    // is not read without end.
    constexpr qsizetype kLimit = qsizetype(64) << 20;
    for (;;) {
        if (FWhole.size() > kLimit) {
            close(FHandle);
            FHandle = -1;
            throw EFOpenError(
                CannotOpenFile(FFileName, QStringLiteral("The system does not tell its size, and it holds more than "
                                                         "64 MiB")));
        }
        const qsizetype at = FWhole.size();
        FWhole.resize(at + kChunk);
        const ssize_t got = read(FHandle, FWhole.data() + at, kChunk);
        if (got < 0 && errno == EINTR) {
            FWhole.resize(at);
            continue;
        }
        if (got < 0) {
            const int error = errno;
            close(FHandle);
            FHandle = -1;
            throw EFOpenError(CannotOpenFile(FFileName, SysErrorMessage(error)));
        }
        FWhole.resize(at + got);
        if (got == 0)
            break;
    }
    FSize = FWhole.size();
    FReadWhole = true;
}

TFileStream::~TFileStream()
{
    close(FHandle);
}

std::int64_t TFileStream::Read(void *buffer, std::int64_t count)
{
    count = std::min(count, FSize - FPosition);
    if (count <= 0 || FPosition < 0)
        return 0;
    if (FReadWhole) {
        std::memcpy(buffer, FWhole.constData() + FPosition, std::size_t(count));
        FPosition += count;
        return count;
    }
    auto *target = static_cast<char *>(buffer);
    std::int64_t done = 0;
    while (done < count) {
        const ssize_t got = pread(FHandle, target + done, std::size_t(std::min(count - done, kMaxTransfer)),
                                  off_t(FPosition + done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            throw EStreamError(QStringLiteral("Cannot read file \"%1\". %2").arg(FFileName, SysErrorMessage(errno)));
        if (got == 0)
            throw EStreamError(QStringLiteral("Cannot read file \"%1\". It became shorter while it was read")
                                   .arg(FFileName));
        done += got;
    }
    FPosition += done;
    return done;
}

std::int64_t TFileStream::Write(const void *, std::int64_t)
{
    throw EStreamError(QStringLiteral("Stream write error"));
}

void TFileStream::SetSize(std::int64_t)
{
    throw EStreamError(QStringLiteral("Stream write error"));
}

// ---- TSaveFileStream -----------------------------------------------------------

TSaveFileStream::TSaveFileStream(const QString &fileName) : FFileName(fileName)
{
    FTargetPath = NativeFileName(fileName);
    if (FTargetPath.isEmpty())
        throw EFOpenError(CannotCreateFile(fileName, SysErrorMessage(errno)));
    if (!ResolveLinks(FTargetPath))
        throw EFOpenError(CannotCreateFile(fileName, SysErrorMessage(errno)));

    struct stat target {};
    const bool exists = stat(FTargetPath.constData(), &target) == 0;
    if (exists && !S_ISREG(target.st_mode))
        throw EFOpenError(CannotCreateFile(
            fileName, S_ISDIR(target.st_mode) ? SysErrorMessage(EISDIR) : QStringLiteral("Not a regular file")));
    // Renaming over a file needs only the folder's permission; replacing a
    // file that we may not write is refused as writing to it would be.
    if (exists && faccessat(AT_FDCWD, FTargetPath.constData(), W_OK, AT_EACCESS) != 0)
        throw EFOpenError(CannotCreateFile(fileName, SysErrorMessage(errno)));

    // The bytes go to a file without a name in the target's folder, so that
    // a save killed at any moment leaves nothing behind; it is named only
    // for the instant before the rename (Commit). Where the file system has
    // no unnamed files, a hidden named one is made instead.
    FHandle = open(DirectoryOf(FTargetPath).constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (FHandle < 0) {
        QByteArray pattern = TempNamePrefix(FTargetPath) + "XXXXXX";
        FHandle = mkostemp(pattern.data(), O_CLOEXEC);
        if (FHandle < 0)
            throw EFOpenError(CannotCreateFile(fileName, SysErrorMessage(errno)));
        FTempPath = pattern;
    }

    if (exists) {
        // Keep owner and group where we may (only a privileged user can give
        // a file away); the permission bits follow the owner.
        if (fchown(FHandle, target.st_uid, target.st_gid) != 0) {
            // Not allowed: the file becomes ours, as any newly saved file.
        }
        fchmod(FHandle, target.st_mode & 07777);
    } else {
        fchmod(FHandle, NewFileMode());
    }
}

TSaveFileStream::~TSaveFileStream()
{
    Discard();
}

void TSaveFileStream::Discard()
{
    if (FHandle >= 0)
        close(FHandle);
    FHandle = -1;
    if (!FTempPath.isEmpty())
        unlink(FTempPath.constData());
    FTempPath.clear();
}

void TSaveFileStream::RaiseWriteError(int error) const
{
    throw EStreamError(QStringLiteral("Cannot write file \"%1\". %2").arg(FFileName, SysErrorMessage(error)));
}

std::int64_t TSaveFileStream::Read(void *buffer, std::int64_t count)
{
    count = std::min(count, FSize - FPosition);
    if (count <= 0 || FPosition < 0 || FHandle < 0)
        return 0;
    const ssize_t got = pread(FHandle, buffer, std::size_t(std::min(count, kMaxTransfer)), off_t(FPosition));
    if (got <= 0)
        return 0;
    FPosition += got;
    return got;
}

std::int64_t TSaveFileStream::Write(const void *buffer, std::int64_t count)
{
    if (count <= 0)
        return 0;
    if (FHandle < 0 || FPosition < 0)
        RaiseWriteError(EBADF);
    const auto *source = static_cast<const char *>(buffer);
    std::int64_t done = 0;
    while (done < count) {
        const ssize_t put = pwrite(FHandle, source + done, std::size_t(std::min(count - done, kMaxTransfer)),
                                   off_t(FPosition + done));
        if (put < 0 && errno == EINTR)
            continue;
        if (put < 0)
            RaiseWriteError(errno);
        if (put == 0)
            RaiseWriteError(ENOSPC);
        done += put;
    }
    FPosition += done;
    FSize = std::max(FSize, FPosition);
    return done;
}

void TSaveFileStream::SetSize(std::int64_t size)
{
    if (FHandle < 0 || size < 0 || ftruncate(FHandle, off_t(size)) != 0)
        RaiseWriteError(FHandle < 0 ? EBADF : size < 0 ? EINVAL : errno);
    FSize = size;
}

void TSaveFileStream::Commit()
{
    Replace(nullptr);
}

void TSaveFileStream::Commit(const TFileIdentity &expected)
{
    Replace(&expected);
}

void TSaveFileStream::Replace(const TFileIdentity *expected)
{
    if (FHandle < 0)
        RaiseWriteError(EBADF);
    if (fsync(FHandle) != 0)
        RaiseWriteError(errno);
    if (FTempPath.isEmpty()) {
        FTempPath = LinkUnnamedFile(FHandle, TempNamePrefix(FTargetPath));
        if (FTempPath.isEmpty())
            RaiseWriteError(errno);
    }
    const int handle = FHandle;
    FHandle = -1;
    if (close(handle) != 0)
        RaiseWriteError(errno);
    if (expected && TFileIdentity::OfPath(FTargetPath) != *expected) {
        Discard();
        throw EFileChanged(FileChangedMessage(FFileName));
    }
    if (rename(FTempPath.constData(), FTargetPath.constData()) != 0)
        RaiseWriteError(errno);
    FTempPath.clear();
    SyncDirectory(DirectoryOf(FTargetPath));
}
