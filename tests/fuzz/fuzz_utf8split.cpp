// UTF-8 decoding and marking over any bytes, held as two pieces split
// anywhere: every unit must be the one a plain decoder finds, and the marked
// units and their count must be those of the same bytes in one piece.
// Input: one byte for the split, one for the rules, then the document.
#include "utf8decoder.h"
#include "utf8scan.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

struct TPlainUnit {
    std::size_t Length = 1;
    bool Valid = false;
    char32_t CodePoint = 0;
};

// The unit at bytes[0]: a whole character, or the longest start of one that
// the bytes hold (at least one byte), as Unicode's "maximal subpart" says.
TPlainUnit PlainDecode(const std::uint8_t *bytes, std::size_t size)
{
    const std::uint8_t lead = bytes[0];
    if (lead < 0x80)
        return {1, true, lead};
    std::size_t need = 0;
    char32_t codePoint = 0;
    std::uint8_t low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        need = 2;
        codePoint = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        need = 3;
        codePoint = lead & 0x0F;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        need = 4;
        codePoint = lead & 0x07;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return {};
    }
    std::size_t length = 1;
    for (; length < need; ++length) {
        if (length >= size || bytes[length] < low || bytes[length] > high)
            return {length, false, 0};
        codePoint = (codePoint << 6) | (bytes[length] & 0x3F);
        low = 0x80;
        high = 0xBF;
    }
    return {need, true, codePoint};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 2)
        return 0;
    const std::uint8_t splitByte = data[0];
    const std::uint8_t flags = data[1];
    data += 2;
    size -= 2;
    const std::size_t split = size == 0 ? 0 : splitByte % (size + 1);
    // Two blocks of their own, so that no read passes from one to the other.
    const std::vector<std::uint8_t> first(data, data + split);
    const std::vector<std::uint8_t> second(data + split, data + size);
    const TDocumentSpans spans = {TByteSpan{first.data(), first.size()}, TByteSpan{second.data(), second.size()}};
    const TDocumentSpans whole = {TByteSpan{data, size}, TByteSpan{}};

    TUtf8Rules rules;
    for (int value = 0; value < 128; ++value)
        if (value < 0x20 || value == 0x7F || (flags & 1 && value == '\t'))
            rules.MarkedAscii.Add(std::uint8_t(value));
    if (flags & 2)
        rules.Classes = rules.Classes.With(TMarkClass::NonAscii);
    if (flags & 4)
        rules.Allow = {0xA0, 0x200B, 0xFEFF};
    const TUtf8Marker marker(rules);
    const TUtf8Context context{(flags & 8) == 0};

    std::vector<std::size_t> marked;
    for (std::size_t pos = 0; pos < size;) {
        const TUtf8Unit unit = DecodeUtf8UnitAt(spans, pos, marker, context);
        const TPlainUnit plain = PlainDecode(data + pos, size - pos);
        if (unit.Start != pos)
            __builtin_trap();
        if (unit.Mark == TUtf8MarkReason::Mojibake) {
            // A run of mojibake is one unit of whole valid characters.
            std::size_t at = pos;
            while (at < pos + unit.Length) {
                const TPlainUnit c = PlainDecode(data + at, size - at);
                if (!c.Valid)
                    __builtin_trap();
                at += c.Length;
            }
            if (at != pos + unit.Length)
                __builtin_trap();
        } else if (unit.Length != plain.Length || unit.Valid() != plain.Valid
                   || (plain.Valid && unit.CodePoint != plain.CodePoint)) {
            __builtin_trap();
        }
        if (unit.Marked() != DecodeUtf8UnitAt(whole, pos, marker, context).Marked())
            __builtin_trap();
        if (Utf8UnitContaining(spans, pos + unit.Length - 1, marker, context).Start != pos)
            __builtin_trap();
        if (unit.Marked())
            marked.push_back(pos);
        pos += unit.Length;
    }
    std::vector<std::size_t> visited;
    ForEachMarkedUtf8(
        spans, 0, size, marker,
        [&](const TUtf8Unit &unit) {
            visited.push_back(unit.Start);
            return true;
        },
        context);
    if (visited != marked || CountMarkedUtf8(spans, 0, size, marker, context) != marked.size())
        __builtin_trap();
    return 0;
}
