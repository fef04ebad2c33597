#include "blockreader.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

TBlockReader::TBlockReader(std::size_t blockSize) : FBuffer(blockSize) {}

TBlockReader::~TBlockReader()
{
    if (FOwnsHandle)
        close(FHandle);
}

bool TBlockReader::Fail(int error)
{
    FError = std::strerror(error);
    FAtEnd = true;
    return false;
}

bool TBlockReader::Open(const std::string &path)
{
    FOwnsHandle = path != "-";
    FHandle = FOwnsHandle ? open(path.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC) : STDIN_FILENO;
    if (FHandle < 0) {
        FOwnsHandle = false;
        return Fail(errno);
    }
    struct stat st {};
    if (fstat(FHandle, &st) != 0)
        return Fail(errno);
    if (S_ISDIR(st.st_mode))
        return Fail(EISDIR);
    posix_fadvise(FHandle, 0, 0, POSIX_FADV_SEQUENTIAL);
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
        FAtEnd = got == 0;
        return FSize > 0;
    }
}
