// Positions in a document as the protocol gives them: a line (counted from
// 0; a line ends at LF, CRLF or a lone CR) and a character offset in that
// line, counted in the negotiated encoding's code units: bytes of UTF-8 or
// units of UTF-16 (where a character outside the Basic Multilingual Plane
// counts two). The server keeps documents as UTF-8 bytes.
#pragma once

#include <QJsonObject>
#include <cstddef>
#include <cstdint>
#include <string_view>

enum class TPositionEncoding { Utf8, Utf16 };

struct TLspPosition {
    std::uint64_t Line = 0;
    std::uint64_t Character = 0;
};

// The position of byte offsets taken in increasing order, each found by
// going on from the one before, so that positioning all the findings of a
// document reads it once.
class TPositionCursor {
public:
    TPositionCursor(std::string_view text, TPositionEncoding encoding) : FText(text), FEncoding(encoding) {}

    // The position of the byte at offset (at most the text's size); an
    // offset before the last one starts again from the top.
    TLspPosition At(std::size_t offset);
    // The offset where the line starts that the last At reached.
    std::size_t LineStart() const { return FLineStart; }

private:
    std::string_view FText;
    TPositionEncoding FEncoding;
    std::size_t FOffset = 0;
    std::size_t FLineStart = 0;
    TLspPosition FPosition;
};

// The byte offset of a position: past the end of its line it is the line's
// end, past the last line the text's end; within a character, its start.
std::size_t OffsetAt(std::string_view text, TLspPosition position, TPositionEncoding encoding);
// The start of the line after the one holding offset (past its line end),
// or the text's size.
std::size_t NextLineStart(std::string_view text, std::size_t offset);

// {"line": .., "character": ..} and back; false when the object is not a
// position.
QJsonObject PositionJson(TLspPosition position);
bool PositionFromJson(const QJsonValue &value, TLspPosition &position);
// {"start": .., "end": ..}.
QJsonObject RangeJson(TLspPosition start, TLspPosition end);
