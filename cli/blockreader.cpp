#include "blockreader.h"

#include "readahead.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Read ahead, a chunk is this many blocks: each one handed from the thread
// that reads to the one that scans costs a wake-up, which a chunk of 1 MiB
// makes small beside the time to read it.
constexpr std::size_t BlocksPerChunk = 4;

} // namespace

TBlockReader::TBlockReader(std::size_t blockSize) : FBlockSize(blockSize) {}

void TBlockReader::SizeBuffer(const struct stat &st)
{
    // A small file gets a buffer of its own size (and a byte to see its
    // end), so that checking many small files costs no large buffer each.
    std::size_t size = FBlockSize;
    if (S_ISREG(st.st_mode) && st.st_size >= 0 && std::uint64_t(st.st_size) < FBlockSize)
        size = std::min(FBlockSize, std::max<std::size_t>(4096, std::size_t(st.st_size) + 1));
    FBuffer.resize(size);
    FData = FBuffer.data();
}

namespace {

// The buffer that OpenWalked lends to the readers of a thread, one after
// the other.
thread_local std::vector<std::uint8_t> WalkBuffer;

} // namespace

TBlockReader::~TBlockReader()
{
    // The thread reads the handle: it stops before the handle is closed.
    FAhead.reset();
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
    FData = FBuffer.data();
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

bool TBlockReader::First()
{
    while (ReadMore(0) && !FAtEnd && FSize < FBuffer.size()) {
    }
    return FSize > 0 && FError.empty();
}

bool TBlockReader::Next(std::size_t keepFrom)
{
    if (FAtEnd)
        return false;
    if (!FAheadConsidered && !FHoldsChunk && FSize == FBuffer.size())
        ConsiderReadingAhead();
    return FAhead ? NextAhead(keepFrom) : ReadMore(keepFrom);
}

void TBlockReader::ConsiderReadingAhead()
{
    // Once per file, when its first block came whole: a small file, most
    // of a folder's, costs no status call here.
    FAheadConsidered = true;
    struct stat st {};
    if (!FRegular || fstat(FHandle, &st) != 0 || !S_ISREG(st.st_mode))
        return;
    const std::size_t chunk = FBlockSize * BlocksPerChunk;
    if (st.st_size < 0 || std::uint64_t(st.st_size) < FRead + chunk)
        return;
    // Room before each chunk for the bytes a block keeps of the one before
    // (some kilobytes of context); more than that is joined in FBuffer.
    FAhead = std::make_unique<TReadAhead>(FHandle, chunk, std::max<std::size_t>(FBlockSize / 8, 64));
}

bool TBlockReader::NextAhead(std::size_t keepFrom)
{
    const std::size_t kept = FSize - keepFrom;
    const std::uint8_t *tail = FData + keepFrom;
    FOffset += keepFrom;
    const TReadAhead::TChunk chunk = FAhead->Take();
    if (chunk.Error != 0)
        return Fail(chunk.Error);
    FRead += chunk.Size;
    FAtEnd = chunk.Size == 0;
    if (kept <= FAhead->Headroom()) {
        std::memcpy(chunk.Data - kept, tail, kept);
        FData = chunk.Data - kept;
    } else {
        // More kept than the room before the chunk: both are joined in the
        // buffer, the kept bytes first (they may be in it already).
        if (!FHoldsChunk) {
            std::memmove(FBuffer.data(), tail, kept);
            tail = FBuffer.data();
        }
        if (FBuffer.size() < kept + chunk.Size)
            FBuffer.resize(std::max(kept + chunk.Size, FBuffer.size() * 2));
        if (FHoldsChunk)
            std::memcpy(FBuffer.data(), tail, kept);
        std::memcpy(FBuffer.data() + kept, chunk.Data, chunk.Size);
        FData = FBuffer.data();
    }
    // The chunk the block before was in is free to be read into again; so
    // is the new one when it was joined.
    if (FHoldsChunk)
        FAhead->Release();
    FHoldsChunk = FData != FBuffer.data();
    if (!FHoldsChunk)
        FAhead->Release();
    FSize = kept + chunk.Size;
    return FSize > 0;
}

bool TBlockReader::ReadMore(std::size_t keepFrom)
{
    if (FAtEnd)
        return false;
    const std::size_t kept = FSize - keepFrom;
    std::memmove(FBuffer.data(), FBuffer.data() + keepFrom, kept);
    // A block kept whole needs room for more after it.
    if (kept == FBuffer.size())
        FBuffer.resize(FBuffer.size() * 2);
    FData = FBuffer.data();
    FOffset += keepFrom;
    FSize = kept;
    for (;;) {
        const ssize_t got = read(FHandle, FBuffer.data() + FSize, FBuffer.size() - FSize);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return Fail(errno);
        // A short read from a pipe still gives a block to work on; the end
        // shows as a read of nothing, after which the kept tail is the last
        // block.
        FSize += std::size_t(got);
        FRead += std::uint64_t(got);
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
    return std::memchr(FData, 0, FSize) != nullptr;
}
