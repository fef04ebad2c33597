/*
 * Keeps the marks as sorted, disjoint runs, and marking never leaves two runs touching. Every
 * lookup is a binary search through FirstEndingAfter. Every change of marks goes through SetRange,
 * which replaces only the slice of runs it affects. Insert and Remove shift the runs behind an
 * edit without visiting unmarked positions. Extract copies the marks of a range out relative to
 * its start, and Restore writes them back.
 */
#include "hexchangemarks.h"

#include <algorithm>

std::size_t THexChangeMarks::FirstEndingAfter(int pos) const
{
    // Finds the first run whose End exceeds pos. With runs [2,5) and [8,9), pos 4 gives 0, while
    // pos 5 and pos 7 give 1.
    const auto it = std::upper_bound(FRuns.begin(), FRuns.end(), pos,
                                     [](int p, const TRun &run) { return p < run.End; });
    return std::size_t(it - FRuns.begin());
}

bool THexChangeMarks::Bit(int pos) const
{
    const std::size_t i = FirstEndingAfter(pos);
    // pos is marked exactly when that run has already begun. With the runs above, pos 6 meets
    // [8,9) and is unmarked.
    return i < FRuns.size() && FRuns[i].Start <= pos;
}

void THexChangeMarks::SetRange(int start, int end, bool value)
{
    if (start >= end)
        return;
    // The runs that touch [start, end) (for marking, also the adjacent ones,
    // which merge with it) are replaced by what remains of them.
    const int lookFrom = value ? start - 1 : start;
    std::size_t first = FirstEndingAfter(lookFrom);
    std::size_t last = first;
    const int lookTo = value ? end : end - 1;
    while (last < FRuns.size() && FRuns[last].Start <= lookTo)
        ++last;
    TRun merged{start, end};
    TRuns replacement;
    if (first < last) {
        const TRun head = FRuns[first];
        const TRun tail = FRuns[last - 1];
        if (value) {
            merged.Start = std::min(start, head.Start);
            merged.End = std::max(end, tail.End);
        } else {
            if (head.Start < start)
                replacement.push_back({head.Start, start});
            if (tail.End > end)
                replacement.push_back({end, tail.End});
        }
    }
    if (value)
        replacement.push_back(merged);
    // The erase and the insert happen at one place, so the runs stay sorted.
    const auto at = FRuns.erase(FRuns.begin() + std::ptrdiff_t(first), FRuns.begin() + std::ptrdiff_t(last));
    FRuns.insert(at, replacement.begin(), replacement.end());
}

void THexChangeMarks::SetBit(int pos, bool value)
{
    if (pos < 0)
        return;
    // Marking behind the last run, as a pass over the data in order does,
    // appends without moving anything.
    if (value && (FRuns.empty() || pos > FRuns.back().End)) {
        FRuns.push_back({pos, pos + 1});
        return;
    }
    SetRange(pos, pos + 1, value);
}

void THexChangeMarks::SetSize(int size)
{
    // A negative size clears everything. A size at or beyond Size() gives an empty range, which
    // changes nothing.
    SetRange(std::max(size, 0), Size(), false);
}

void THexChangeMarks::Clear()
{
    // Swapping with an empty vector also releases the capacity.
    TRuns().swap(FRuns);
}

void THexChangeMarks::Insert(int pos, int count)
{
    if (count <= 0)
        return;
    std::size_t i = FirstEndingAfter(pos);
    // A run that starts exactly at pos just moves. With [2,5), Insert(3, 2) gives [2,3) and [5,7).
    if (i < FRuns.size() && FRuns[i].Start < pos) {
        // The run is split where the new positions open.
        const TRun tail{pos, FRuns[i].End};
        FRuns[i].End = pos;
        FRuns.insert(FRuns.begin() + std::ptrdiff_t(i) + 1, tail);
        ++i;
    }
    for (; i < FRuns.size(); ++i) {
        FRuns[i].Start += count;
        FRuns[i].End += count;
    }
}

void THexChangeMarks::Remove(int pos, int count)
{
    if (count <= 0)
        return;
    // After the clear, no run lies in the gap, so i is the first run behind it and everything from
    // i on moves down.
    SetRange(pos, pos + count, false);
    std::size_t i = FirstEndingAfter(pos);
    for (std::size_t j = i; j < FRuns.size(); ++j) {
        FRuns[j].Start -= count;
        FRuns[j].End -= count;
    }
    // The runs on both sides of the closed gap may now touch.
    if (i > 0 && i < FRuns.size() && FRuns[i - 1].End == FRuns[i].Start) {
        FRuns[i - 1].End = FRuns[i].End;
        FRuns.erase(FRuns.begin() + std::ptrdiff_t(i));
    }
}

THexChangeMarks::TRuns THexChangeMarks::Extract(int pos, int count) const
{
    TRuns runs;
    const int end = pos + count;
    // Each run is clipped to [pos, end) and shifted so that pos becomes 0.
    for (std::size_t i = FirstEndingAfter(pos); i < FRuns.size() && FRuns[i].Start < end; ++i)
        runs.push_back({std::max(FRuns[i].Start, pos) - pos, std::min(FRuns[i].End, end) - pos});
    return runs;
}

void THexChangeMarks::Restore(int pos, int count, const TRuns &runs)
{
    // Parts of runs beyond count are dropped, and a run that starts at or after count becomes an
    // empty range, which SetRange ignores.
    SetRange(pos, pos + count, false);
    for (const TRun &run : runs)
        SetRange(pos + run.Start, pos + std::min(run.End, count), true);
}
