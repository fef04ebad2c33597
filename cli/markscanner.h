// What the command line marks in a block of a file, and how it fixes it:
// the marked bytes (bytes mode) or the marked UTF-8 characters (utf-8
// mode), by the window's rules and with the library's "Fix all".
//
// A block is a run of the file's bytes that starts at a unit; documentStart
// tells whether it is the file's first block.
#pragma once

#include "fixall.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

struct TCheckRules;
enum class TEncoding;

// A marked byte or character: its place in the block and its length.
struct TMarkedUnit {
    std::size_t Start = 0;
    std::size_t Length = 0;
};

class TMarkScanner {
public:
    virtual ~TMarkScanner() = default;
    // Where the work on a block of size bytes stops: before it lie only
    // whole units, and the rest (at least one byte, unless the block ends
    // the file) is kept for the next block.
    virtual std::size_t Cut(const std::uint8_t *data, std::size_t size, bool atEnd) const = 0;
    // The first marked unit that starts in [from, to), with to a cut.
    virtual bool NextMarked(const std::uint8_t *data, std::size_t from, std::size_t to, bool documentStart,
                            TMarkedUnit &unit) const = 0;
    // The number of marked units that start in [from, to), with from a unit
    // start and to a cut.
    virtual std::size_t CountMarked(const std::uint8_t *data, std::size_t from, std::size_t to,
                                    bool documentStart) const = 0;
    // The unit's name, as the window names it.
    virtual std::string Name(const std::uint8_t *data, const TMarkedUnit &unit) const = 0;
    // The unit's replacement from the substitution table, if it has one.
    virtual const std::string *Substitution(const std::uint8_t *data, const TMarkedUnit &unit) const = 0;
    // "Fix all" with the whole table over data[0, size), a cut, written into
    // output (emptied first; an earlier result's memory is reused).
    virtual TFixAllResult FixAll(const std::uint8_t *data, std::size_t size, bool documentStart,
                                 TByteBuffer output) const = 0;
    // Whether columns count characters rather than bytes.
    virtual bool CountsCharacters() const = 0;
};

std::unique_ptr<TMarkScanner> CreateMarkScanner(TEncoding encoding, const TCheckRules &rules);

// The block as the library's two pieces (the second one empty).
inline TDocumentSpans BlockSpans(const std::uint8_t *data, std::size_t size)
{
    return {TByteSpan{data, size}, TByteSpan{}};
}
