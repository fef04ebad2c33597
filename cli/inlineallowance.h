// Allowances written in the checked file itself: a line that holds
// "sorvane-allow" followed by code points ("U+00A0") or class names
// ("spaces", "bidi"), separated by blanks or commas, allows them on that
// line and the next, in any comment syntax ("// sorvane-allow U+00A0",
// "# sorvane-allow: typography", "<!-- sorvane-allow U+200D -->"): the
// words after the marker are read up to the first that is neither. In
// Bytes mode, U+0080..U+00FF stand for the bytes 0x80..0xFF.
//
// The file is read in blocks; the allowances are found block by block
// before the block's units are judged, so that one allows the units before
// it on its line too.
#pragma once

#include "markclasses.h"
#include "markingmode.h"

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

struct TBlock;

struct TInlineAllowance {
    std::uint64_t Marker = 0; // offset of "sorvane-allow"
    std::uint64_t Start = 0;  // start of its line
    // Past the end of the next line; unknown (the largest value) until
    // the blocks have shown it.
    std::uint64_t End = std::numeric_limits<std::uint64_t>::max();
    int LineEndsToGo = 2;
    std::vector<char32_t> CodePoints;
    TMarkClasses Classes;
    std::string Text; // "sorvane-allow U+00A0", as written
    bool Used = false;
    // Where the marker stands, once the walk has passed it (0: not yet).
    std::uint64_t Line = 0;
    std::uint64_t Column = 0;
};

class TInlineAllowances {
public:
    // Finds the allowances whose marker starts in the block's own units, and
    // the line ends that close those still open.
    void Scan(const TBlock &block);
    // Scan for a block none of whose own units is marked: only the
    // allowances that may hold a unit after it are found, those on its
    // last two lines (one further up ends before the cut).
    void ScanLastLines(const TBlock &block);
    // Whether an allowance holds the unit at offset, of the value and
    // class; the allowance then counts as used.
    bool Allows(std::uint64_t offset, const TMarkValue &value, const char *className);
    // Whether any allowance may still hold a unit.
    bool Active() const { return !FOpen.empty(); }
    // The allowances that end at or before offset, in the order they were
    // written, taken out of those kept; all of them with the largest offset.
    std::vector<TInlineAllowance> TakeEnded(std::uint64_t offset);
    // Those found so far, for their positions.
    std::vector<TInlineAllowance> &Open() { return FOpen; }

private:
    // Finds the allowances whose marker starts in [from, block.Cut).
    void FindMarkers(const TBlock &block, std::size_t from);
    void CloseLines(TInlineAllowance &allowance, const TBlock &block, std::size_t from) const;

    std::vector<TInlineAllowance> FOpen;
};
