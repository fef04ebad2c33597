// Finding, counting and listing the marked units of UTF-8 text over a
// document held as two pieces.
//
// Ranges name unit starts: a unit belongs to [from, to) when its first byte
// lies there, although its other bytes may lie beyond `to`. A `from` inside
// a unit skips that unit. Blocks of 32 bytes holding no marked ASCII byte
// and no byte above 127 are skipped with the byte-class scan; text of
// unmarked ASCII and clean two-byte characters (Latin-1 letters, Greek,
// Cyrillic ...) is checked 64 bytes at a time; everything else is decoded.
#pragma once

#include "utf8decoder.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>

// First byte of the first marked unit starting in [from, to); -1 if none.
std::ptrdiff_t FindFirstMarkedUtf8(const TDocumentSpans &spans, std::size_t from, std::size_t to,
                                   const TUtf8Marker &marker, TUtf8Context context = {});
// First byte of the last marked unit starting in [from, to); -1 if none.
std::ptrdiff_t FindLastMarkedUtf8(const TDocumentSpans &spans, std::size_t from, std::size_t to,
                                  const TUtf8Marker &marker, TUtf8Context context = {});

// Calls visit for every marked unit starting in [from, to), in order, until
// it returns false. Returns the number of units visited.
std::size_t ForEachMarkedUtf8(const TDocumentSpans &spans, std::size_t from, std::size_t to,
                              const TUtf8Marker &marker, const std::function<bool(const TUtf8Unit &)> &visit,
                              TUtf8Context context = {});

// The number of marked units starting in [from, to).
std::size_t CountMarkedUtf8(const TDocumentSpans &spans, std::size_t from, std::size_t to,
                            const TUtf8Marker &marker, TUtf8Context context = {});

// One row of the inventory: how many marked units have the value, and where
// the first of them starts.
struct TUtf8InventoryEntry {
    std::size_t Count = 0;
    std::size_t First = 0;
};

// The marked units of the whole document grouped by value (a character or a
// kind of invalid subpart), in value order.
std::map<TUtf8Value, TUtf8InventoryEntry> Utf8Inventory(const TDocumentSpans &spans, const TUtf8Marker &marker,
                                                       TUtf8Context context = {});

// Whether a document shown in Bytes mode looks like UTF-8 text, for the
// hint that names the "Encoding" key: it starts with a UTF-8 byte-order
// mark, or its first `sample` bytes are valid UTF-8 holding at least one
// multi-byte character (a character that the sample's end cuts is read
// whole; one that the end of the spans cuts, as a reader's first block
// may, counts neither way).
bool LooksLikeUtf8(const TDocumentSpans &spans, std::size_t sample = std::size_t(1) << 20);
// The encoding to read the document in: the setting, or for Auto UTF-8 when
// the document looks like UTF-8 and Bytes otherwise.
TEncoding ResolveEncoding(TEncoding setting, const TDocumentSpans &spans);
