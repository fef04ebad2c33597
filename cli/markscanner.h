// What the command line marks in a block of a file: the marked bytes
// (bytes mode) or the marked UTF-8 characters (utf-8 mode), found with the
// window's rules.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

struct TCheckRules;
enum class TCliEncoding;

// A marked byte or character: its place in the block and its length.
struct TMarkedUnit {
    std::size_t Start = 0;
    std::size_t Length = 0;
};

class TMarkScanner {
public:
    virtual ~TMarkScanner() = default;
    // Where the work on a block of size bytes stops: before it lie only
    // whole units, and the rest is kept for the next block. Every unit that
    // starts before the cut ends at or before it.
    virtual std::size_t Cut(const std::uint8_t *data, std::size_t size, bool atEnd) const = 0;
    // The first marked unit that starts in [from, to), with to a cut.
    virtual bool NextMarked(const std::uint8_t *data, std::size_t from, std::size_t to,
                            TMarkedUnit &unit) const = 0;
    // The unit's name, as the window names it.
    virtual std::string Name(const std::uint8_t *data, const TMarkedUnit &unit) const = 0;
    // Whether columns count characters rather than bytes.
    virtual bool CountsCharacters() const = 0;
};

std::unique_ptr<TMarkScanner> CreateMarkScanner(TCliEncoding encoding, const TCheckRules &rules);
