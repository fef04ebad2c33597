// A regular file held open under a read lease, so that its bytes can be
// mapped instead of read.
//
// While the lease is held, no other process can open the file for writing
// or truncate it: the system makes such a process wait until the lease is
// given back, or until /proc/sys/fs/lease-break-time seconds have passed.
// A holder that copies what it needs and gives the lease back well within
// that time therefore sees the file exactly as it was when the lease was
// taken. The lease is refused (and Take gives nothing) when someone already
// has the file open for writing, when the file is not the user's own, or
// when it lies on a file system that other machines can change unseen.
#pragma once

#include "fileidentity.h"

#include <QString>
#include <cstdint>
#include <memory>

class TLeasedFile {
public:
    // The file under a read lease, or nothing when that cannot be had or
    // would not protect it for long enough: copying `size` bytes must
    // take well under the lease-break time even at a slow rate.
    static std::unique_ptr<TLeasedFile> Take(const QString &fileName);
    ~TLeasedFile();
    TLeasedFile(const TLeasedFile &) = delete;
    TLeasedFile &operator=(const TLeasedFile &) = delete;

    int Handle() const { return FHandle; }
    // The size when the lease was taken; no writer can change it since.
    std::int64_t Size() const { return FIdentity.Size; }
    // Whether a writer is waiting for the lease.
    bool BreakPending() const;
    // Whether the file was written, truncated or extended since the lease
    // was taken. That happens only when the system broke the lease after
    // its break time: the holder was stopped or slow for that long.
    bool ChangedSinceTaken() const;
    // Gives the lease back; writers waiting for it go on. Called once every
    // byte needed has been copied.
    void Release();

private:
    TLeasedFile(int handle, const TFileIdentity &identity) : FHandle(handle), FIdentity(identity) {}

    int FHandle;
    TFileIdentity FIdentity; // when the lease was taken
};
