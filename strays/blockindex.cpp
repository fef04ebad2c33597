#include "blockindex.h"

std::vector<std::uint32_t> BlockLengths(std::size_t size, std::size_t target)
{
    std::vector<std::uint32_t> lengths;
    if (size == 0)
        return lengths;
    // floor(size / target) blocks are each at least the target and below twice it.
    const std::size_t count = std::max<std::size_t>(1, size / std::max<std::size_t>(1, target));
    const std::size_t base = size / count;
    const std::size_t longer = size % count;
    lengths.reserve(count);
    for (std::size_t i = 0; i < count; ++i)
        lengths.push_back(std::uint32_t(base + (i < longer)));
    return lengths;
}
