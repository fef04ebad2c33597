/*
 * Fills a TFileIdentity from stat results, by handle or by path, and compares identities by
 * device, inode, size and modification time. A failed stat yields the default identity, whose Size
 * of -1 makes it invalid.
 */
#include "fileidentity.h"

#include <sys/stat.h>

TFileIdentity TFileIdentity::OfStat(const struct stat &st)
{
    TFileIdentity identity;
    identity.Device = std::uint64_t(st.st_dev);
    identity.Inode = std::uint64_t(st.st_ino);
    identity.Size = std::int64_t(st.st_size);
    identity.Modified = st.st_mtim;
    identity.Links = std::uint64_t(st.st_nlink);
    return identity;
}

TFileIdentity TFileIdentity::OfHandle(int handle)
{
    struct stat st {};
    return fstat(handle, &st) == 0 ? OfStat(st) : TFileIdentity();
}

TFileIdentity TFileIdentity::OfPath(const QByteArray &path)
{
    struct stat st {};
    // An empty path gives an invalid identity without calling stat.
    return !path.isEmpty() && stat(path.constData(), &st) == 0 ? OfStat(st) : TFileIdentity();
}

bool TFileIdentity::operator==(const TFileIdentity &other) const
{
    return Device == other.Device && Inode == other.Inode && Size == other.Size
           && Modified.tv_sec == other.Modified.tv_sec && Modified.tv_nsec == other.Modified.tv_nsec;
}
