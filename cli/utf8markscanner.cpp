/*
 * Adapts the UTF-8 scanning helpers to the TMarkScanner interface. Each method wraps the raw block
 * in BlockSpans and passes it, with the marker, to the matching find, count, decode or fix
 * function. NextMarked records where a marked unit starts and how long it decodes. Decode, Name
 * and Substitution later decode that unit again from its own bytes alone. Names of valid units are
 * cached by code point, while invalid units are named afresh each time.
 */
#include "utf8markscanner.h"

#include "utf8names.h"
#include "utf8scan.h"

// Returns the start of the unit that holds the block's last byte. For example, a block ending in
// the first two bytes of a three-byte character yields size - 2.
std::size_t TUtf8MarkScanner::Cut(const std::uint8_t *data, std::size_t size, bool atEnd) const
{
    // The last unit waits for the next block, which may complete it, and
    // whose first byte tells whether a CR before it ends a line.
    return atEnd || size == 0 ? size : Utf8UnitStart(BlockSpans(data, size), size - 1);
}

bool TUtf8MarkScanner::NextMarked(const std::uint8_t *data, std::size_t from, std::size_t to, bool documentStart,
                                  TMarkedUnit &unit) const
{
    // The spans end at `to`, so the search never reads past the range it is given.
    const TDocumentSpans spans = BlockSpans(data, to);
    const std::ptrdiff_t found = FindFirstMarkedUtf8(spans, from, to, FMarker, {documentStart});
    if (found < 0)
        return false;
    // The length is decoded with the same spans and document-start flag that found the unit, so
    // the unit covers every byte of the marked sequence.
    unit = {std::size_t(found), DecodeUtf8UnitAt(spans, std::size_t(found), FMarker, {documentStart}).Length};
    return true;
}

std::size_t TUtf8MarkScanner::CountMarked(const std::uint8_t *data, std::size_t from, std::size_t to,
                                         bool documentStart) const
{
    return CountMarkedUtf8(BlockSpans(data, to), from, to, FMarker, {documentStart});
}

TUtf8Unit TUtf8MarkScanner::Decode(const std::uint8_t *data, const TMarkedUnit &unit) const
{
    // Decoded from the unit's own bytes at offset 0, without the document-start flag, so the
    // result depends on no surrounding data.
    return DecodeUtf8UnitAt(BlockSpans(data + unit.Start, unit.Length), 0, FMarker);
}

std::string TUtf8MarkScanner::Name(const std::uint8_t *data, const TMarkedUnit &unit) const
{
    const TUtf8Unit decoded = Decode(data, unit);
    if (!decoded.Valid())
        return Utf8UnitName(decoded);
    // try_emplace inserts an empty name only for a new code point, and the name is filled once;
    // FNames is mutable so that this const method can cache.
    const auto [known, added] = FNames.try_emplace(decoded.CodePoint);
    if (added)
        known->second = Utf8UnitName(decoded);
    return known->second;
}

const std::string *TUtf8MarkScanner::Substitution(const std::uint8_t *data, const TMarkedUnit &unit) const
{
    const TUtf8Unit decoded = Decode(data, unit);
    return decoded.Valid() ? FTable.ForCodePoint(decoded.CodePoint) : nullptr;
}

TFixAllResult TUtf8MarkScanner::FixAll(const std::uint8_t *data, std::size_t size, bool documentStart,
                                       TByteBuffer output) const
{
    return FixAllUtf8WithTable(BlockSpans(data, size), FMarker, FTable, {documentStart}, std::move(output));
}
