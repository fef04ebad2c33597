// Line ends in raw bytes. A line ends at LF, at CRLF (one line end, counted
// at its LF) and at a CR that no LF follows. So the line-ending bytes are
// every LF and every CR not followed by LF; a position's line number is one
// more than the number of line-ending bytes before it.
//
// The functions look at a block of bytes that may be part of a longer
// document: `next` is the byte that follows the block, or -1 at the end of
// the document, so that a CR at the block's end is judged rightly. Blocks
// streamed one after another with their `next` bytes count the same as the
// whole document at once. Telling an LF of a CRLF from a lone LF also needs
// the byte before the block, `prev` (-1 at the start of the document).
#pragma once

#include <cstddef>
#include <cstdint>

#include "byteclassscan.h"
#include "documentspans.h"

// Line ends by kind.
struct TLineEndCounts {
    std::uint64_t Lf = 0, CrLf = 0, Cr = 0;

    std::uint64_t Total() const { return Lf + CrLf + Cr; }
    TLineEndCounts &operator+=(const TLineEndCounts &other);
    TLineEndCounts &operator-=(const TLineEndCounts &other);
    friend bool operator==(const TLineEndCounts &, const TLineEndCounts &) = default;
};

// The document's line-ending style as shown to the user.
enum class TLineEndStyle { None, Lf, CrLf, Cr, Mixed };
TLineEndStyle LineEndStyle(const TLineEndCounts &counts);

// Number of line ends in data[0..size).
std::uint64_t CountLineEnds(const std::uint8_t *data, std::size_t size, int next);
// Line ends in data[0..size) by kind; a CRLF counts where its LF lies.
TLineEndCounts CountLineEndKinds(const std::uint8_t *data, std::size_t size, int prev, int next);
// Position of the last line-ending byte in data[0..size), or -1.
std::ptrdiff_t FindLastLineEnd(const std::uint8_t *data, std::size_t size, int next);
// Position of the first line-ending byte in data[0..size), or -1.
std::ptrdiff_t FindFirstLineEnd(const std::uint8_t *data, std::size_t size, int next);

// The counts on a chosen path (the table loop, the 16-byte or the 32-byte
// vector path); a path that is not available falls back to the table loop.
std::uint64_t CountLineEnds(TByteScanPath path, const std::uint8_t *data, std::size_t size, int next);
TLineEndCounts CountLineEndKinds(TByteScanPath path, const std::uint8_t *data, std::size_t size,
                                 int prev, int next);

// The same over positions [from, to) of a document held as two pieces; the
// bytes around them are read from the document.
TLineEndCounts CountLineEndKinds(const TDocumentSpans &spans, std::size_t from, std::size_t to);
std::ptrdiff_t FindLastLineEnd(const TDocumentSpans &spans, std::size_t from, std::size_t to);
std::ptrdiff_t FindFirstLineEnd(const TDocumentSpans &spans, std::size_t from, std::size_t to);
