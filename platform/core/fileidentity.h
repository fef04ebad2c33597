// What tells one state of a file's contents from another: the file system
// object (device and inode), its size and its modification time. Two equal
// identities mean that, as far as the system shows, nobody replaced, wrote
// or truncated the file in between. A new name (hard link) or new
// permission bits change none of these.
#pragma once

#include <QByteArray>
#include <cstdint>
#include <ctime>

struct stat;

struct TFileIdentity {
    std::uint64_t Device = 0;
    std::uint64_t Inode = 0;
    std::int64_t Size = -1;
    timespec Modified{};
    // Names (hard links) of the file; not part of the comparison.
    std::uint64_t Links = 0;

    // The identity of an open file; an empty one (Valid() false) when fstat fails.
    static TFileIdentity OfHandle(int handle);
    // The identity of the file a path names now, links followed; empty when
    // it cannot be had (gone, unreadable folder).
    static TFileIdentity OfPath(const QByteArray &path);
    static TFileIdentity OfStat(const struct stat &st);

    bool Valid() const { return Size >= 0; }
    // Same object, same size, same modification time.
    bool operator==(const TFileIdentity &other) const;
    bool operator!=(const TFileIdentity &other) const { return !(*this == other); }
};
