// Where a fixed file goes: nowhere until its first change; then a safe-save
// stream for it that first receives, read once more from the file, the
// bytes before the change, and then every byte after.
#pragma once

#include "streams.h"

#include <QString>
#include <cstdint>
#include <memory>

class TFixedOutput {
public:
    // source: the file's open descriptor, readable with pread.
    TFixedOutput(QString fileName, int source) : FFileName(std::move(fileName)), FSource(source) {}

    bool Open() const { return bool(FStream); }
    // The bytes at sourceOffset in the file, replaced by new bytes; the
    // first call opens the stream. Raises Exception when it cannot write.
    void Replace(std::uint64_t sourceOffset, const std::uint8_t *data, std::size_t size);
    // Unchanged bytes, once the stream is open (nothing before).
    void Keep(const std::uint8_t *data, std::size_t size);
    // Puts the new file in place of the old, unless the file is no longer
    // the one described by read (replaced, written or truncated since it
    // was read); raises Exception.
    void Commit(const TFileIdentity &read);

private:
    void CopySource(std::uint64_t size);

    QString FFileName;
    int FSource;
    std::unique_ptr<TSaveFileStream> FStream;
};
