#include "leasedfile.h"

#include "filenames.h"

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace {

// Local disk and memory file systems: every change to their files passes
// through this system's kernel, so a lease stops every writer. Network and
// user-space file systems (NFS, SMB, FUSE) and overlays, whose lower layer
// can be written around the lease, are left out.
bool LeaseGuardsFileSystem(int handle)
{
    struct statfs fs {};
    if (fstatfs(handle, &fs) != 0)
        return false;
    switch (static_cast<unsigned long>(fs.f_type)) {
    case EXT4_SUPER_MAGIC: // also ext2 and ext3
    case XFS_SUPER_MAGIC:
    case BTRFS_SUPER_MAGIC:
    case TMPFS_MAGIC:
        return true;
    default:
        return false;
    }
}

// Seconds a writer waits for a lease before the system breaks it.
long LeaseBreakSeconds()
{
    long seconds = 0;
    if (FILE *file = std::fopen("/proc/sys/fs/lease-break-time", "re")) {
        if (std::fscanf(file, "%ld", &seconds) != 1)
            seconds = 0;
        std::fclose(file);
    }
    return seconds;
}

// The copying must be done in half the break time even at 100 MiB/s, a
// fraction of what a slow machine manages.
bool CopyFitsInLeaseTime(std::int64_t size)
{
    constexpr std::int64_t kSlowRate = std::int64_t(100) << 20;
    return size / kSlowRate + 1 <= LeaseBreakSeconds() / 2;
}

} // namespace

std::unique_ptr<TLeasedFile> TLeasedFile::Take(const QString &fileName)
{
    const QByteArray path = NativeFileName(fileName);
    if (path.isEmpty())
        return nullptr;
    const int handle = open(path.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (handle < 0)
        return nullptr;
    struct stat st {};
    // A lease being broken is announced by a signal, SIGIO unless set
    // otherwise, and SIGIO ends the process. The holder copies and gives the
    // lease back unasked, so no announcement is wanted: SIGURG, ignored
    // unless handled, stands in until the owner is cleared right after.
    if (!LeaseGuardsFileSystem(handle) || fcntl(handle, F_SETSIG, SIGURG) != 0
        || fcntl(handle, F_SETLEASE, F_RDLCK) != 0) {
        close(handle);
        return nullptr;
    }
    if (fcntl(handle, F_SETOWN, 0) != 0 || fstat(handle, &st) != 0 || !S_ISREG(st.st_mode)
        || !CopyFitsInLeaseTime(st.st_size)) {
        fcntl(handle, F_SETLEASE, F_UNLCK);
        close(handle);
        return nullptr;
    }
    return std::unique_ptr<TLeasedFile>(new TLeasedFile(handle, TFileIdentity::OfStat(st)));
}

TLeasedFile::~TLeasedFile()
{
    Release();
}

bool TLeasedFile::BreakPending() const
{
    // While a lease is being broken, it reports the type it is being
    // broken to instead of the type held.
    return FHandle >= 0 && fcntl(FHandle, F_GETLEASE) != F_RDLCK;
}

bool TLeasedFile::ChangedSinceTaken() const
{
    return FHandle >= 0 && TFileIdentity::OfHandle(FHandle) != FIdentity;
}

void TLeasedFile::Release()
{
    if (FHandle < 0)
        return;
    fcntl(FHandle, F_SETLEASE, F_UNLCK);
    close(FHandle);
    FHandle = -1;
}
