/*
 * Scans in bytes mode, where each byte is a one-byte unit that is marked when its value is in the
 * configured set. The constructor names each marked value once, so Name is only a table lookup.
 * Finding and counting use the byte-class search. Substitutions and fixing go through the
 * referenced table, which must outlive the scanner.
 */
#include "bytemarkscanner.h"

#include "charnames.h"

TByteMarkScanner::TByteMarkScanner(const TByteClassSet &marked, const TSubstitutions &table)
    : FMarked(marked), FTable(table)
{
    // Bit value & 7 of set byte value >> 3 tells whether a value is marked, e.g. 0x0D reads bit 5
    // of byte 1.
    for (unsigned value = 0; value < 256; ++value)
        if ((marked[value >> 3] >> (value & 7)) & 1)
            FNames[value] = ByteDescription(std::uint8_t(value));
}

std::size_t TByteMarkScanner::Cut(const std::uint8_t *, std::size_t size, bool atEnd) const
{
    // The last byte waits for the next block: a CR there ends a line only
    // when no LF follows.
    return atEnd || size == 0 ? size : size - 1;
}

bool TByteMarkScanner::NextMarked(const std::uint8_t *data, std::size_t from, std::size_t to, bool,
                                  TMarkedUnit &unit) const
{
    const std::ptrdiff_t found = FindFirstInByteClass(data, from, to, FMarked);
    if (found < 0)
        return false;
    // Each unit is the single byte found, so its length is always 1.
    unit = {std::size_t(found), 1};
    return true;
}

std::size_t TByteMarkScanner::CountMarked(const std::uint8_t *data, std::size_t from, std::size_t to, bool) const
{
    // Finding is quicker than counting, and most blocks hold nothing.
    const std::ptrdiff_t first = FindFirstInByteClass(data, from, to, FMarked);
    // Counting starts at the first hit, so the bytes before it are not scanned twice.
    return first < 0 ? 0 : CountInByteClass(data, std::size_t(first), to, FMarked);
}

std::string TByteMarkScanner::Name(const std::uint8_t *data, const TMarkedUnit &unit) const
{
    // Only marked values have names, so an unmarked byte gives an empty string.
    return FNames[data[unit.Start]];
}

const std::string *TByteMarkScanner::Substitution(const std::uint8_t *data, const TMarkedUnit &unit) const
{
    return FTable.ForByte(data[unit.Start]);
}

TFixAllResult TByteMarkScanner::FixAll(const std::uint8_t *data, std::size_t size, bool, TByteBuffer output) const
{
    // The whole buffer is fixed as one span, using the same marked set and table as the scan.
    return FixAllBytesWithTable(BlockSpans(data, size), FMarked, FTable, std::move(output));
}
