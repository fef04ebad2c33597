// One axis of the grid (its columns or its rows): the cell count, the fixed
// leading cells, the default cell size with sparse explicit sizes, and the
// first visible scrolling cell.
//
// Cells without an explicit size take the default size, so an axis of a
// hundred million rows holds only the few sizes that were set. Every query
// walks the explicit sizes, never the cells: runs of default-sized cells are
// crossed in one step. Pixel totals are 64-bit.
#pragma once

#include <cstdint>
#include <map>

class TGridAxis {
public:
    int Count() const { return FCount; }
    // Sizes of cells at or past the new count are forgotten; the fixed count
    // and the first scrolling cell are kept inside the new count.
    void SetCount(int count);
    int FixedCount() const { return FFixed; }
    // Limited to 0 .. Count.
    void SetFixedCount(int fixed);

    int DefaultSize() const { return FDefaultSize; }
    // Every cell takes the new size: explicit sizes are dropped.
    void SetDefaultSize(int size);
    // A negative size is taken as 0 (the cell takes no space).
    int Size(int index) const;
    void SetSize(int index, int size);

    // First visible scrolling cell (TopRow, LeftCol); not limited here.
    int First() const { return FFirst; }
    void SetFirst(int first) { FFirst = first; }

    // Total size of the cells [from, to).
    std::int64_t Sum(int from, int to) const;
    // Total size of the fixed cells.
    std::int64_t FixedExtent() const { return Sum(0, FFixed); }
    // The cell that contains the offset pos (>= 0) counted from the start of
    // cell from; -1 when pos lies beyond the last cell.
    int IndexAt(int from, std::int64_t pos) const;
    // How many cells from cell from on end within avail pixels.
    int FitCount(int from, std::int64_t avail) const;
    // The lowest index k >= lowest for which the cells [k, last] end within
    // avail pixels; last itself when even it does not fit.
    int FirstFitting(int last, std::int64_t avail, int lowest) const;

private:
    int FCount = 0;
    int FFixed = 0;
    int FDefaultSize = 0;
    int FFirst = 0;
    std::map<int, int> FSizes; // explicit sizes only, each differing from the default
};
