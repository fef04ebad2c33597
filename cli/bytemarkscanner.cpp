#include "bytemarkscanner.h"

#include "linebreaks.h"

std::size_t TByteMarkScanner::Cut(const std::uint8_t *, std::size_t size, bool atEnd) const
{
    // The last byte waits for the next block: a CR there ends a line only
    // when no LF follows.
    return atEnd || size == 0 ? size : size - 1;
}

bool TByteMarkScanner::NextMarked(const std::uint8_t *data, std::size_t from, std::size_t to,
                                  TMarkedUnit &unit) const
{
    const std::ptrdiff_t found = FindFirstInByteClass(data, from, to, FMarked);
    if (found < 0)
        return false;
    unit = {std::size_t(found), 1};
    return true;
}

std::string TByteMarkScanner::Name(const std::uint8_t *data, const TMarkedUnit &unit) const
{
    return ByteDescription(data[unit.Start]);
}
