// Byte streams: the base with position and size, a file stream, and the
// checked block reads and writes that raise on a short transfer.
#pragma once

#include "sysutils.h"

#include <QString>
#include <cstdint>

// A stream could not read or write the bytes asked for.
class EStreamError : public Exception {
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
