// Reads a file or standard input front to back in blocks into one reused
// buffer, keeping the unfinished tail of each block (a character or a CR
// whose meaning depends on the next byte) at the front of the next. A block
// of 256 KiB stays in the processor's cache between the read that fills it
// and the scans that follow, which larger blocks do not.
#pragma once

#include "fileidentity.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct stat;

class TBlockReader {
public:
    explicit TBlockReader(std::size_t blockSize = std::size_t(256) << 10);
    ~TBlockReader();
    TBlockReader(const TBlockReader &) = delete;
    TBlockReader &operator=(const TBlockReader &) = delete;

    // Opens the file ("-" is standard input); false with Error() set when it
    // cannot be read, a directory included. With regularOnly, anything but
    // a regular file is refused before a byte is read from it, and the
    // open cannot wait for a FIFO's writer.
    bool Open(const std::string &path, bool regularOnly = false);
    // Opens a file that a folder walk found to be a regular file, without
    // asking the system again: it has no identity then, and reads into a
    // buffer that the thread keeps from file to file (many small files
    // cost no buffer and no status call each).
    bool OpenWalked(const std::string &path);
    // Reads an open descriptor, such as a pipe from another program, and
    // closes it when done.
    bool OpenHandle(int handle);
    // Reads the regular file open as handle from the offset from on, with
    // pread (the handle's own offset stays as it is, for another reader);
    // the handle stays the caller's.
    bool OpenPart(int handle, std::uint64_t from);
    // Reads no byte at or past the offset end of the file: the data ends
    // there.
    void StopAt(std::uint64_t end) { FStop = end; }
    // Keeps the bytes from keepFrom on and reads more after them (the
    // block grows when all of it is kept); false at the end of the data or
    // on an error (Error() then says why).
    bool Next(std::size_t keepFrom);
    // Reads the first block whole (a pipe gives it in short reads), so that
    // it can serve as a sample of the file; false as Next.
    bool First();

    const std::uint8_t *Data() const { return FBuffer.data(); }
    std::size_t Size() const { return FSize; }
    // The offset in the file of Data()[0].
    std::uint64_t Offset() const { return FOffset; }
    // Whether the data ends with this block.
    bool AtEnd() const { return FAtEnd; }
    // The reason the last Open or Next failed; empty when none did.
    const std::string &Error() const { return FError; }
    // The open file's descriptor, for reading it again from the start.
    int Handle() const { return FHandle; }
    // The file as it was when opened.
    const TFileIdentity &Identity() const { return FIdentity; }
    bool Regular() const { return FRegular; }
    // Whether the regular file was read to the end it had when opened, and
    // the system shows no change to it since: no other program wrote,
    // truncated or extended it meanwhile.
    bool ReadUnchanged() const;
    // Whether the block read holds a NUL byte, which text does not.
    bool LooksBinary() const;

private:
    bool Fail(int error);
    void SizeBuffer(const struct stat &st);

    std::size_t FBlockSize;
    std::vector<std::uint8_t> FBuffer;
    std::size_t FSize = 0;
    std::uint64_t FOffset = 0;
    bool FAtEnd = false;
    int FHandle = -1;
    bool FOwnsHandle = false;
    TFileIdentity FIdentity;
    bool FRegular = false;
    std::uint64_t FRead = 0; // bytes read so far
    std::string FError;
    bool FBorrowed = false; // FBuffer is the thread's kept buffer
    bool FPositional = false; // reads with pread from FPosition
    std::uint64_t FPosition = 0; // the offset in the file of the next read
    std::uint64_t FStop = UINT64_MAX;
};
