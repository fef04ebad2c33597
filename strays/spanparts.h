// A range of a two-piece document cut at the piece boundary, so that code
// that works on one run of bytes can walk it part by part.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

#include "documentspans.h"

// One run of bytes of a range: positions [Offset, Offset + Size) of the
// document, with the bytes just before and after it (-1 at the document's
// ends).
struct TSpanPart {
    const std::uint8_t *Data = nullptr;
    std::size_t Size = 0;
    std::size_t Offset = 0;
    int Prev = -1;
    int Next = -1;
};

// The non-empty parts of [from, to), in order; `to` is clipped to the size.
struct TSpanParts {
    std::array<TSpanPart, 2> Parts{};
    std::size_t Count = 0;

    const TSpanPart *begin() const { return Parts.data(); }
    const TSpanPart *end() const { return Parts.data() + Count; }
};

// The byte at a position, or -1 outside the document.
inline int ByteOrNone(const TDocumentSpans &spans, std::size_t pos, bool inside)
{
    return inside && pos < TotalSize(spans) ? int(ByteAt(spans, pos)) : -1;
}

inline TSpanParts PartsOf(const TDocumentSpans &spans, std::size_t from, std::size_t to)
{
    TSpanParts parts;
    to = std::min(to, TotalSize(spans));
    const std::size_t split = spans[0].Size;
    const auto add = [&](const std::uint8_t *base, std::size_t baseOffset, std::size_t a, std::size_t b) {
        if (a >= b)
            return;
        parts.Parts[parts.Count++] = {base + (a - baseOffset), b - a, a, ByteOrNone(spans, a - 1, a > 0),
                                      ByteOrNone(spans, b, true)};
    };
    add(spans[0].Data, 0, from, std::min(to, split));
    add(spans[1].Data, split, std::max(from, split), to);
    return parts;
}
