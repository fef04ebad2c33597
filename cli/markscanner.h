// The engine's marking, for a file read front to back in blocks: where a
// block is cut, the marked units in it, their names and substitutions, and
// "Fix all" with the whole table. The rules, the names and the fixes are
// the engine's (TMarkingMode), the same the window uses; this adapter only
// turns blocks into the engine's pieces and keeps names already made.
//
// Each block keeps some bytes of the block before it and leaves some for
// the block after it, as many as the engine's rules look at around a unit,
// so a unit is judged with the same neighbours as in the window.
#pragma once

#include "markingmode.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>

class TBlockReader;
struct TCheckRules;

// A block as the walks see it: Data[0, Size) starts at Offset in the file;
// the units that start in [Begin, Cut) are this block's, the bytes around
// them are context.
struct TBlock {
    const std::uint8_t *Data = nullptr;
    std::size_t Size = 0;
    std::size_t Begin = 0;
    std::size_t Cut = 0;
    std::uint64_t Offset = 0;

    bool StartsDocument() const { return Offset == 0; }
};

class TMarkScanner {
public:
    TMarkScanner(TEncoding encoding, const TCheckRules &rules);

    // The mode the file is read in: the setting, or with Auto the one that
    // the reader's first block (read with First()) looks like.
    static TEncoding EncodingFor(TEncoding setting, const TBlockReader &reader);

    // Reads the rest of the file through the reader, which holds its first
    // block, and hands each block to visit, in order, so that the blocks'
    // own units tile the file. Returns false when the reader failed (its
    // Error() says why).
    bool ForEachBlock(TBlockReader &reader, const std::function<void(const TBlock &)> &visit) const;

    // The first marked unit of the block that starts in [from, Cut); Length
    // 0 when there is none.
    TMarkUnit NextMarked(const TBlock &block, std::size_t from) const;
    // The number of the block's marked units that start in [from, Cut).
    std::size_t CountMarked(const TBlock &block, std::size_t from) const;
    // The number of marked units in data[0, size), read as a piece on its
    // own (a fixed block's result).
    std::size_t CountMarkedIn(const std::uint8_t *data, std::size_t size, bool documentStart) const;
    // The unit's name, as the window names it.
    const std::string &Name(const TMarkUnit &unit) const;
    // The unit's class, as the window names it.
    const char *ClassName(const TMarkUnit &unit) const { return FMode.ClassName(unit); }
    // The unit's replacement from the substitution table, if it has one.
    const std::string *Substitution(const TMarkUnit &unit) const { return FMode.Substitution(unit.Value); }
    // Why a fix leaves the unit as it is although it has a substitution:
    // "part of U+00A0 NO-BREAK SPACE (C2 A0)" for a byte of a UTF-8
    // character in Bytes mode; "" when it does not.
    std::string LeftReason(const TBlock &block, const TMarkUnit &unit) const;
    // "Fix all" with the whole table over the block's units, written into
    // output (emptied first; an earlier result's memory is reused): the
    // new bytes of [Begin, Cut).
    TFixAllResult FixAll(const TBlock &block, TByteBuffer output) const;
    TEncoding Encoding() const { return FMode.Encoding(); }
    // Whether columns count characters rather than bytes.
    bool CountsCharacters() const { return FMode.Encoding() == TEncoding::Utf8; }

private:
    TMarkingMode FMode;
    // Names already made, by value.
    mutable std::unordered_map<std::uint64_t, std::string> FNames;
};
