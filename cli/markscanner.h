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

// What a walk over the blocks is for.
enum class TBlockPurpose { Check, Fix };

class TMarkScanner {
public:
    // detected: the encoding the file looks like, whose code page names
    // bytes in Bytes mode when the guess is sure.
    TMarkScanner(TEncoding encoding, const TCheckRules &rules, const TEncodingGuess &detected = {});

    // The mode the file is read in: the setting, or with Auto the one that
    // the reader's first block (read with First()) looks like.
    static TEncoding EncodingFor(TEncoding setting, const TBlockReader &reader);

    // Reads the rest of the file through the reader, which holds its first
    // block, and hands each block to visit, in order, so that the blocks'
    // own units tile the file. Returns false when the reader failed (its
    // Error() says why).
    // For a fix, each block's own units end before the removals and the
    // invalid starts of sequences at its end (see FixCut).
    // A part of a file (check only): its own units start at firstBegin in
    // the reader's first block and end at the offset ownEnd, a unit start,
    // with ContextBytes() of the file around them in the reader.
    bool ForEachBlock(TBlockReader &reader, const std::function<bool(const TBlock &)> &visit,
                      TBlockPurpose purpose = TBlockPurpose::Check, std::size_t firstBegin = 0,
                      std::uint64_t ownEnd = UINT64_MAX) const;
    // Where a piece of the block's own units that starts at from ends, when
    // it should hold about limit bytes: a unit start that a fix may stop at
    // (see FixCut), or the block's Cut.
    std::size_t FixPieceEnd(const TBlock &block, std::size_t from, std::size_t limit) const;

    // The first marked unit of the block that starts in [from, Cut); Length
    // 0 when there is none.
    TMarkUnit NextMarked(const TBlock &block, std::size_t from) const;
    // The number of the block's marked units that start in [from, Cut).
    std::size_t CountMarked(const TBlock &block, std::size_t from) const;
    // Where the own units of a block that does not end the data end: at a
    // unit start a margin before its end, which the next block judges with
    // what follows; begin when the block is not longer than that.
    std::size_t OwnEnd(const std::uint8_t *data, std::size_t size, std::size_t begin) const;
    // The first byte the block after one cut at cut keeps: a margin before
    // the cut, so that its first units are judged with what precedes them.
    static std::size_t ContextStart(std::size_t cut);
    // The bytes a unit is judged with on each side of it, at most.
    static std::size_t ContextBytes();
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
    // The length of the longest text of the substitution table: what one
    // unit can grow to in a fix.
    std::size_t LongestSubstitution() const { return FLongestSubstitution; }

private:
    // For a fix: cut moved back over the units before it that the bytes
    // after it could matter to, a removal (a marked unit whose substitution
    // is empty) or an invalid start of a sequence, so that "Fix all" sees
    // them with the bytes that follow them and never joins invalid bytes
    // into a character across two pieces. from when all units in
    // [from, cut) are such units.
    std::size_t FixCut(const TBlock &block, std::size_t from, std::size_t cut) const;

    TMarkingMode FMode;
    std::size_t FLongestSubstitution = 0;
    // Names already made, by value.
    mutable std::unordered_map<std::uint64_t, std::string> FNames;
};
