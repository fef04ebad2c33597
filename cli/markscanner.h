// The engine's marking, for a file read front to back in blocks: where a
// block is cut, the marked units in it, their names and substitutions, and
// "Fix all" with the whole table. The rules, the names and the fixes are
// the engine's (TMarkingMode), the same the window uses; this adapter only
// turns blocks into the engine's pieces and keeps names already made.
//
// A block is a run of the file's bytes that starts at a unit; documentStart
// tells whether it is the file's first block.
#pragma once

#include "markingmode.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>

struct TCheckRules;

class TMarkScanner {
public:
    TMarkScanner(TEncoding encoding, const TCheckRules &rules);

    // Where the work on a block of size bytes stops: before it lie only
    // whole units, and the rest (at least one byte, unless the block ends
    // the file) is kept for the next block.
    std::size_t Cut(const std::uint8_t *data, std::size_t size, bool atEnd) const;
    // For --fix: the cut moved back before the units at its end that the
    // next block could matter to, a removal (a marked unit whose
    // substitution is empty) or an invalid start of a sequence, so that
    // "Fix all" sees them with the bytes that follow them and never joins
    // invalid bytes into a character across the blocks. 0 when the whole
    // block is such units.
    std::size_t FixCut(const std::uint8_t *data, std::size_t cut) const;
    // The first marked unit that starts in [from, to) of the block
    // data[0, size), with to a cut; Length 0 when there is none. The unit
    // is decoded with the bytes after it, as the window decodes it.
    TMarkUnit NextMarked(const std::uint8_t *data, std::size_t size, std::size_t from, std::size_t to,
                         bool documentStart) const;
    // The number of marked units that start in [from, to), with from a unit
    // start and to a cut.
    std::size_t CountMarked(const std::uint8_t *data, std::size_t from, std::size_t to, bool documentStart) const;
    // The unit's name, as the window names it.
    const std::string &Name(const TMarkUnit &unit) const;
    // The unit's replacement from the substitution table, if it has one.
    const std::string *Substitution(const TMarkUnit &unit) const { return FMode.Substitution(unit.Value); }
    // "Fix all" with the whole table over data[0, size), a cut, written into
    // output (emptied first; an earlier result's memory is reused).
    TFixAllResult FixAll(const std::uint8_t *data, std::size_t size, bool documentStart, TByteBuffer output) const;
    // Whether columns count characters rather than bytes.
    bool CountsCharacters() const { return FMode.Encoding() == TEncoding::Utf8; }
    // The length of the longest text of the substitution table: what one
    // unit can grow to in a fix.
    std::size_t LongestSubstitution() const { return FLongestSubstitution; }

private:
    TMarkingMode FMode;
    std::size_t FLongestSubstitution = 0;
    // Names already made, by value.
    mutable std::unordered_map<std::uint64_t, std::string> FNames;
};
