/*
 * Answers pixel questions about one axis by walking the sparse explicit sizes in index order. Each
 * gap between stored indices is a run of default-sized cells, handled with one division. Each
 * stored index is then checked on its own. SetSize and SetDefaultSize keep the map holding only
 * sizes that differ from the default, which Sum relies on by adding just their difference.
 */
#include "gridaxis.h"

#include <algorithm>

void TGridAxis::SetCount(int count)
{
    FCount = std::max(0, count);
    FSizes.erase(FSizes.lower_bound(FCount), FSizes.end());
    FFixed = std::min(FFixed, FCount);
    // With count 0 the first cell becomes the fixed count, 0, not -1.
    FFirst = std::max(FFixed, std::min(FFirst, FCount - 1));
}

void TGridAxis::SetFixedCount(int fixed)
{
    FFixed = std::clamp(fixed, 0, FCount);
    FFirst = std::max(FFirst, FFixed);
}

void TGridAxis::SetDefaultSize(int size)
{
    FDefaultSize = std::max(0, size);
    FSizes.clear();
}

int TGridAxis::Size(int index) const
{
    const auto it = FSizes.find(index);
    return it == FSizes.end() ? FDefaultSize : it->second;
}

void TGridAxis::SetSize(int index, int size)
{
    if (index < 0 || index >= FCount)
        return;
    size = std::max(0, size);
    if (size == FDefaultSize)
        FSizes.erase(index);
    else
        FSizes[index] = size;
}

std::int64_t TGridAxis::Sum(int from, int to) const
{
    from = std::clamp(from, 0, FCount);
    to = std::clamp(to, 0, FCount);
    if (to <= from)
        return 0;
    // The total is default times cell count, corrected for each explicit size: cells [2, 6) at
    // default 20 with cell 3 at 50 give 80 + 30 = 110.
    std::int64_t total = std::int64_t(to - from) * FDefaultSize;
    for (auto it = FSizes.lower_bound(from); it != FSizes.end() && it->first < to; ++it)
        total += it->second - FDefaultSize;
    return total;
}

int TGridAxis::IndexAt(int from, std::int64_t pos) const
{
    int i = std::max(0, from);
    std::int64_t rest = pos;
    while (i < FCount) {
        const auto it = FSizes.lower_bound(i);
        const int runEnd = it == FSizes.end() ? FCount : it->first;
        const int runLength = runEnd - i;
        if (FDefaultSize > 0) {
            // With default 20 and cell 3 at 50, pos 95 from cell 0 passes the run [0, 3), leaving
            // rest 35, and lands in cell 3. At a default of 0 a run takes no space and is skipped.
            const std::int64_t n = rest / FDefaultSize;
            if (n < runLength)
                return i + int(n);
            rest -= std::int64_t(runLength) * FDefaultSize;
        }
        i = runEnd;
        if (i >= FCount)
            break;
        if (rest < it->second)
            return i;
        rest -= it->second;
        ++i;
    }
    return -1;
}

int TGridAxis::FitCount(int from, std::int64_t avail) const
{
    int i = std::max(0, from);
    std::int64_t used = 0;
    while (i < FCount) {
        const auto it = FSizes.lower_bound(i);
        const int runEnd = it == FSizes.end() ? FCount : it->first;
        const int runLength = runEnd - i;
        if (FDefaultSize > 0) {
            const std::int64_t n = std::max<std::int64_t>(0, avail - used) / FDefaultSize;
            if (n < runLength)
                return i + int(n) - from;
            used += std::int64_t(runLength) * FDefaultSize;
        }
        i = runEnd;
        if (i >= FCount)
            break;
        if (used + it->second > avail)
            return i - from;
        used += it->second;
        ++i;
    }
    return std::max(0, FCount - from);
}

int TGridAxis::FirstFitting(int last, std::int64_t avail, int lowest) const
{
    // Without this check the loop would return last + 1, the empty range, when last alone is wider
    // than avail.
    if (last < lowest || Size(last) > avail)
        return last;
    int i = last + 1; // the cells [i, last] fit
    std::int64_t used = 0;
    while (i > lowest) {
        // The default-sized run [runStart, i) below the next explicit size.
        auto it = FSizes.lower_bound(i);
        int runStart = lowest;
        // Steps back to the largest explicit index below i. When there is none at or above lowest,
        // the run reaches lowest and the loop ends before that entry is read.
        if (it != FSizes.begin() && (--it)->first >= lowest)
            runStart = it->first + 1;
        const int runLength = i - runStart;
        if (FDefaultSize > 0) {
            const std::int64_t n = std::max<std::int64_t>(0, avail - used) / FDefaultSize;
            if (n < runLength)
                return i - int(n);
            used += std::int64_t(runLength) * FDefaultSize;
        }
        i = runStart;
        if (i <= lowest)
            break;
        // The explicit size at i - 1.
        if (used + it->second > avail)
            return i;
        used += it->second;
        --i;
    }
    return lowest;
}
