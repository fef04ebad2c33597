/*
 * Counts the UTF-8 character starts in a document range as the bytes outside 80..BF, using the
 * byte-class scan.
 */
#include "utf8columns.h"

#include "byteclassscan.h"

std::uint64_t CountUtf8CharacterStarts(const TDocumentSpans &spans, std::size_t from, std::size_t to)
{
    static constexpr TByteSet starts = TByteSet::Range(0x80, 0xBF).Complement();
    return CountInByteClass(spans, from, to, starts);
}
