#include "blockreader.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

TBlockReader::TBlockReader(std::size_t blockSize) : FBlockSize(blockSize) {}

void TBlockReader::SizeBuffer(const struct stat &st)
{
    // A small file gets a buffer of its own size (and a byte to see its
    // end), so that checking many small files costs no large buffer each.
    std::size_t size = FBlockSize;
    if (S_ISREG(st.st_mode) && st.st_size >= 0 && std::uint64_t(st.st_size) < FBlockSize)
        size = std::min(FBlockSize, std::max<std::size_t>(4096, std::size_t(st.st_size) + 1));
    FBuffer.resize(size);
}

namespace {

// The buffer that OpenWalked lends to the readers of a thread, one after
// the other.
thread_local std::vector<std::uint8_t> WalkBuffer;

} // namespace

TBlockReader::~TBlockReader()
{
    if (FOwnsHandle)
        close(FHandle);
    if (FBorrowed)
        WalkBuffer.swap(FBuffer);
}

bool TBlockReader::OpenWalked(const std::string &path)
{
    // Non-blocking, in case a FIFO took the file's place since the walk.
    FHandle = open(path.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    if (FHandle < 0)
        return Fail(errno);
    FOwnsHandle = true;
    FRegular = true;
    if (WalkBuffer.size() < FBlockSize)
        WalkBuffer.resize(FBlockSize);
    WalkBuffer.swap(FBuffer);
    FBorrowed = true;
    return true;
}

bool TBlockReader::Fail(int error)
{
    FError = std::strerror(error);
    FAtEnd = true;
    return false;
}

bool TBlockReader::Open(const std::string &path, bool regularOnly)
{
    FOwnsHandle = path != "-";
    const int flags = O_RDONLY | O_NOCTTY | O_CLOEXEC | (regularOnly ? O_NONBLOCK : 0);
    FHandle = FOwnsHandle ? open(path.c_str(), flags) : STDIN_FILENO;
    if (FHandle < 0) {
        FOwnsHandle = false;
        return Fail(errno);
    }
    struct stat st {};
    if (fstat(FHandle, &st) != 0)
        return Fail(errno);
    if (S_ISDIR(st.st_mode))
        return Fail(EISDIR);
    FIdentity = TFileIdentity::OfStat(st);
    FRegular = S_ISREG(st.st_mode);
    SizeBuffer(st);
    if (regularOnly && !FRegular) {
        FError = "not a regular file";
        FAtEnd = true;
        return false;
    }
    if (regularOnly)
        fcntl(FHandle, F_SETFL, fcntl(FHandle, F_GETFL) & ~O_NONBLOCK);
    // Read-ahead helps a file of several blocks; a small one is read whole
    // at once.
    if (!FRegular || std::uint64_t(st.st_size) > FBuffer.size())
        posix_fadvise(FHandle, 0, 0, POSIX_FADV_SEQUENTIAL);
    return true;
}

bool TBlockReader::OpenHandle(int handle)
{
    FHandle = handle;
    FOwnsHandle = handle >= 0;
    if (handle < 0)
        return Fail(EBADF);
    struct stat st {};
    if (fstat(FHandle, &st) != 0)
        return Fail(errno);
    FIdentity = TFileIdentity::OfStat(st);
    FRegular = S_ISREG(st.st_mode);
    SizeBuffer(st);
    return true;
}

bool TBlockReader::OpenPart(int handle, std::uint64_t from)
{
    FHandle = handle;
    FRegular = true;
    FPositional = true;
    FPosition = from;
    FOffset = from;
    FBuffer.resize(FBlockSize);
    return true;
}

bool TBlockReader::First()
{
    while (Next(0) && !FAtEnd && FSize < FBuffer.size()) {
    }
    return FSize > 0 && FError.empty();
}

bool TBlockReader::Next(std::size_t keepFrom)
{
    if (FAtEnd)
        return false;
    const std::size_t kept = FSize - keepFrom;
    std::memmove(FBuffer.data(), FBuffer.data() + keepFrom, kept);
    // A block kept whole needs room for more after it.
    if (kept == FBuffer.size())
        FBuffer.resize(FBuffer.size() * 2);
    FOffset += keepFrom;
    FSize = kept;
    // Past the stop, the data has ended.
    const std::size_t room =
        std::size_t(std::min<std::uint64_t>(FBuffer.size() - FSize, FStop - std::min(FStop, FPosition)));
    for (;;) {
        const ssize_t got = room == 0        ? 0
                            : FPositional ? pread(FHandle, FBuffer.data() + FSize, room, off_t(FPosition))
                                          : read(FHandle, FBuffer.data() + FSize, room);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return Fail(errno);
        // A short read from a pipe still gives a block to work on; the end
        // shows as a read of nothing, after which the kept tail is the last
        // block.
        FSize += std::size_t(got);
        FRead += std::uint64_t(got);
        FPosition += std::uint64_t(got);
        FAtEnd = got == 0;
        return FSize > 0;
    }
}

bool TBlockReader::ReadUnchanged() const
{
    return FRegular && FAtEnd && FError.empty() && FRead == std::uint64_t(FIdentity.Size)
           && TFileIdentity::OfHandle(FHandle) == FIdentity;
}

bool TBlockReader::LooksBinary() const
{
    return std::memchr(FBuffer.data(), 0, FSize) != nullptr;
}
