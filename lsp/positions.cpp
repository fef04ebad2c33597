/*
 * Converts between byte offsets in UTF-8 text and protocol positions, and between positions and
 * their JSON. TPositionCursor resolves increasing offsets by continuing from its saved offset,
 * line start and position, while OffsetAt walks from the text's top on each call. Both directions
 * share IsLineEnd and Units, so they agree on where lines break and how characters are counted.
 */
#include "positions.h"

#include <QJsonValue>
#include <algorithm>
#include <cstring>

namespace {

// Example: in "a\r\nb" the CR at 1 is not a line end and the LF at 2 is; a CR as the text's last
// byte is one.
bool IsLineEnd(std::string_view text, std::size_t at)
{
    // A CR followed by LF ends its line at the LF.
    return text[at] == '\n' || (text[at] == '\r' && (at + 1 == text.size() || text[at + 1] != '\n'));
}

// The code units of the character whose lead byte is b (0 for a
// continuation byte).
unsigned Units(unsigned char b, TPositionEncoding encoding)
{
    if (encoding == TPositionEncoding::Utf8)
        return 1;
    // Continuation bytes count 0 so that a multi-byte character is counted once, at its lead byte.
    if ((b & 0xC0) == 0x80)
        return 0;
    // A lead byte of 0xF0 or more starts a four-byte character, which is two UTF-16 units (a
    // surrogate pair).
    return b >= 0xF0 ? 2 : 1;
}

} // namespace

TLspPosition TPositionCursor::At(std::size_t offset)
{
    if (offset > FText.size())
        offset = FText.size();
    // The cursor only moves forward, so an earlier offset restarts from the top.
    if (offset < FOffset) {
        FOffset = 0;
        FLineStart = 0;
        FPosition = {};
    }
    const char *data = FText.data();
    // Whole lines without a CR are passed by searching for their LF only.
    while (FOffset < offset) {
        const void *lf = std::memchr(data + FOffset, '\n', offset - FOffset);
        // Each chunk runs through the next LF inclusive, or up to offset when there is none.
        const std::size_t chunkEnd = lf ? std::size_t(static_cast<const char *>(lf) - data) + 1 : offset;
        const bool cr = std::memchr(data + FOffset, '\r', chunkEnd - FOffset) != nullptr;
        // Neither LF nor CR before offset: the rest lies on the current line and is counted after
        // the loop.
        if (!cr && !lf)
            break;
        if (!cr) {
            ++FPosition.Line;
            FPosition.Character = 0;
            FLineStart = FOffset = chunkEnd;
            continue;
        }
        // With a CR, each byte is checked, since a lone CR ends a line but a CR before LF does
        // not.
        for (std::size_t at = FOffset; at < chunkEnd; ++at) {
            if (IsLineEnd(FText, at)) {
                ++FPosition.Line;
                FPosition.Character = 0;
                FLineStart = at + 1;
            } else {
                FPosition.Character += Units(static_cast<unsigned char>(data[at]), FEncoding);
            }
        }
        FOffset = chunkEnd;
    }
    if (FEncoding == TPositionEncoding::Utf8) {
        FPosition.Character += offset - FOffset;
    } else {
        for (std::size_t at = FOffset; at < offset; ++at)
            FPosition.Character += Units(static_cast<unsigned char>(data[at]), FEncoding);
    }
    FOffset = offset;
    return FPosition;
}

std::size_t NextLineStart(std::string_view text, std::size_t offset)
{
    for (std::size_t at = offset; at < text.size(); ++at)
        if (IsLineEnd(text, at))
            return at + 1;
    return text.size();
}

std::size_t OffsetAt(std::string_view text, TLspPosition position, TPositionEncoding encoding)
{
    std::size_t at = 0;
    for (std::uint64_t line = 0; line < position.Line; ++line) {
        at = NextLineStart(text, at);
        if (at == text.size())
            return at;
    }
    std::uint64_t units = 0;
    // The walk stops at the line's end, so a character past it gives the line's end.
    while (at < text.size() && text[at] != '\n' && text[at] != '\r') {
        const std::size_t start = at;
        unsigned count = 0;
        // In UTF-16 a lead byte and its continuation bytes are counted as one character.
        do {
            count += Units(static_cast<unsigned char>(text[at]), encoding);
            ++at;
        } while (encoding == TPositionEncoding::Utf16 && at < text.size()
                 && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80);
        // Example: UTF-16 character 1 on "😀a" counts 0+2>1, so the offset stays at the emoji's
        // start, 0.
        if (units + count > position.Character) {
            at = start;
            break;
        }
        units += count;
    }
    // A UTF-8 position within a character stands for the character's start.
    while (at > 0 && at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80)
        --at;
    return at;
}

QJsonObject PositionJson(TLspPosition position)
{
    return {{QStringLiteral("line"), qint64(position.Line)}, {QStringLiteral("character"), qint64(position.Character)}};
}

bool PositionFromJson(const QJsonValue &value, TLspPosition &position)
{
    const QJsonObject object = value.toObject();
    const QJsonValue line = object.value(QLatin1String("line"));
    const QJsonValue character = object.value(QLatin1String("character"));
    // A missing, non-numeric or negative line or character is rejected and leaves position
    // unchanged.
    if (!line.isDouble() || !character.isDouble() || line.toDouble() < 0 || character.toDouble() < 0)
        return false;
    // Past any document: a number too large for an integer stays large.
    constexpr double Largest = double(std::uint64_t(1) << 53);
    position.Line = std::uint64_t(std::min(line.toDouble(), Largest));
    position.Character = std::uint64_t(std::min(character.toDouble(), Largest));
    return true;
}

QJsonObject RangeJson(TLspPosition start, TLspPosition end)
{
    return {{QStringLiteral("start"), PositionJson(start)}, {QStringLiteral("end"), PositionJson(end)}};
}
