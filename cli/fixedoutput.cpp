/*
 * Delays writing a fixed file until its first replacement, then copies the untouched prefix from
 * the source descriptor before the new and kept bytes; Commit does nothing if nothing changed.
 */
#include "fixedoutput.h"

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <unistd.h>
#include <vector>

void TFixedOutput::Replace(std::uint64_t sourceOffset, const std::uint8_t *data, std::size_t size)
{
    if (!FStream) {
        FStream = std::make_unique<TSaveFileStream>(FFileName);
        // sourceOffset is the length of the unchanged prefix, since Keep wrote nothing before the
        // stream opened.
        CopySource(sourceOffset);
    }
    FStream->WriteBuffer(data, std::int64_t(size));
}

void TFixedOutput::Keep(const std::uint8_t *data, std::size_t size)
{
    if (FStream)
        FStream->WriteBuffer(data, std::int64_t(size));
}

void TFixedOutput::Commit(const TFileIdentity &read)
{
    if (FStream)
        FStream->Commit(read);
}

void TFixedOutput::CopySource(std::uint64_t size)
{
    std::vector<std::uint8_t> buffer(std::size_t(1) << 20);
    for (std::uint64_t done = 0; done < size;) {
        const std::size_t want = std::size_t(std::min<std::uint64_t>(buffer.size(), size - done));
        const ssize_t got = pread(FSource, buffer.data(), want, off_t(done));
        // A read interrupted by a signal is retried; a zero-byte read means the file shrank and is
        // reported as EIO.
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            throw EStreamError(QStringLiteral("Cannot read file \"%1\". %2")
                                   .arg(FFileName, SysErrorMessage(got < 0 ? errno : EIO)));
        FStream->WriteBuffer(buffer.data(), got);
        done += std::uint64_t(got);
    }
}
