#include "utf8join.h"

#include "utf8sequence.h"

#include <algorithm>

bool Utf8UnitsWouldJoin(const std::uint8_t *before, std::size_t beforeCount, const std::uint8_t *after,
                        std::size_t afterCount)
{
    // The last unit of before that could still grow starts with a lead byte
    // at most three continuation bytes from the end.
    std::size_t lead = beforeCount;
    while (lead > 0 && beforeCount - lead < 3 && IsUtf8Continuation(before[lead - 1]))
        --lead;
    if (lead == 0 || before[lead - 1] < 0xC0)
        return false;
    --lead;
    std::uint8_t joined[8];
    const std::size_t written = beforeCount - lead;
    std::copy(before + lead, before + beforeCount, joined);
    const std::size_t taken = std::min(afterCount, sizeof joined - written);
    std::copy(after, after + taken, joined + written);
    return DecodeUtf8Sequence(joined, written + taken).Length > written;
}
