#include "markedcount.h"

#include "markscanner.h"

void TMarkedCount::Add(const std::uint8_t *data, std::size_t size)
{
    FHeld.insert(FHeld.end(), data, data + size);
    const std::size_t cut = FScanner.OwnEnd(FHeld.data(), FHeld.size(), FBegin);
    // Counted in runs of some size, so that small pieces do not move the
    // held bytes each time.
    if (cut > FBegin && cut - FBegin >= FHeld.size() / 2)
        CountUpTo(cut);
}

std::uint64_t TMarkedCount::Finish()
{
    CountUpTo(FHeld.size());
    return FCount;
}

void TMarkedCount::CountUpTo(std::size_t cut)
{
    const TBlock block{FHeld.data(), FHeld.size(), FBegin, cut, FOffset};
    FCount += FScanner.CountMarked(block, FBegin);
    const std::size_t keep = TMarkScanner::ContextStart(cut);
    FHeld.erase(FHeld.begin(), FHeld.begin() + std::ptrdiff_t(keep));
    FOffset += keep;
    FBegin = cut - keep;
}
