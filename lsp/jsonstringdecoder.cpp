/*
 * Decodes a JSON string's contents into UTF-8 piece by piece. Between calls it keeps its place as
 * one of four states (text, after a backslash, inside four hex digits, ended) plus a waiting high
 * surrogate. Plain runs are copied in bulk up to the next quote or backslash, and short escapes
 * become single bytes. Backslash-u units go through Unit, which pairs surrogates or writes U+FFFD
 * for a lone half. The closing quote flushes any waiting surrogate and stops the reading, leaving
 * the bytes after it to the caller.
 */
#include "jsonstringdecoder.h"

#include "hexdigit.h"

#include <cstring>

namespace {

void PutUtf8(QByteArray &out, char32_t c)
{
    char bytes[4];
    int n = 0;
    // Inputs reach at most U+10FFFF: a pairing in Unit gives at most 0x10FFFF, and a lone unit is
    // below 0x10000. For U+00E9, 0xC0|0x03 and 0x80|0x29 give C3 A9.
    if (c < 0x80) {
        bytes[n++] = char(c);
    } else if (c < 0x800) {
        bytes[n++] = char(0xC0 | (c >> 6));
        bytes[n++] = char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        bytes[n++] = char(0xE0 | (c >> 12));
        bytes[n++] = char(0x80 | ((c >> 6) & 0x3F));
        bytes[n++] = char(0x80 | (c & 0x3F));
    } else {
        bytes[n++] = char(0xF0 | (c >> 18));
        bytes[n++] = char(0x80 | ((c >> 12) & 0x3F));
        bytes[n++] = char(0x80 | ((c >> 6) & 0x3F));
        bytes[n++] = char(0x80 | (c & 0x3F));
    }
    out.append(bytes, n);
}

bool IsHighSurrogate(char32_t c)
{
    return c >= 0xD800 && c <= 0xDBFF;
}

bool IsLowSurrogate(char32_t c)
{
    return c >= 0xDC00 && c <= 0xDFFF;
}

// The first quote or backslash in [at, end), or end. A text has many
// escapes and one closing quote: each look for the quote stops at the next
// backslash.
const char *NextSpecial(const char *at, const char *end)
{
    const void *backslash = std::memchr(at, '\\', std::size_t(end - at));
    const char *stop = backslash ? static_cast<const char *>(backslash) : end;
    const void *quote = std::memchr(at, '"', std::size_t(stop - at));
    return quote ? static_cast<const char *>(quote) : stop;
}

} // namespace

void TJsonStringDecoder::FlushHigh(QByteArray &out)
{
    if (FHigh != 0)
        PutUtf8(out, 0xFFFD);
    FHigh = 0;
}

void TJsonStringDecoder::Unit(char32_t unit, QByteArray &out)
{
    if (FHigh != 0 && IsLowSurrogate(unit)) {
        PutUtf8(out, 0x10000 + ((FHigh - 0xD800) << 10) + (unit - 0xDC00));
        FHigh = 0;
        return;
    }
    // Any unit that is not a matching low half first turns a waiting high surrogate into U+FFFD.
    // Two high surrogates in a row therefore give U+FFFD, and the second one waits.
    FlushHigh(out);
    if (IsHighSurrogate(unit))
        FHigh = unit;
    else
        PutUtf8(out, IsLowSurrogate(unit) ? char32_t(0xFFFD) : unit);
}

std::size_t TJsonStringDecoder::Feed(const char *data, std::size_t size, QByteArray &out)
{
    const char *at = data;
    const char *end = data + size;
    while (at < end && FState != TState::Ended) {
        switch (FState) {
        case TState::Text: {
            const char *stop = NextSpecial(at, end);
            if (stop > at) {
                // Plain bytes after a high surrogate mean its low half will not come.
                FlushHigh(out);
                out.append(at, stop - at);
                at = stop;
                break;
            }
            if (*at == '"') {
                FlushHigh(out);
                // The quote is consumed (at moves past it), so the count returned includes it.
                FState = TState::Ended;
            } else {
                FState = TState::Escape;
            }
            ++at;
            break;
        }
        case TState::Escape: {
            const char c = *at++;
            FState = TState::Text;
            // A u escape writes nothing yet, so a waiting high surrogate stays for the low unit
            // that may follow.
            if (c == 'u') {
                FState = TState::Hex;
                FDigits = 0;
                FUnit = 0;
                break;
            }
            FlushHigh(out);
            switch (c) {
            case 'b': out.append('\b'); break;
            case 'f': out.append('\f'); break;
            case 'n': out.append('\n'); break;
            case 'r': out.append('\r'); break;
            case 't': out.append('\t'); break;
            // As Qt's parser reads it: any other character, quote and
            // backslash among them, stands for itself.
            default: out.append(c); break;
            }
            break;
        }
        case TState::Hex: {
            const int digit = HexDigit(*at);
            if (digit < 0) {
                // Not four digits: the byte is read again as text (a quote
                // there still ends the string).
                FValid = false;
                FState = TState::Text;
                break;
            }
            ++at;
            FUnit = FUnit << 4 | char32_t(digit);
            if (++FDigits == 4) {
                FState = TState::Text;
                Unit(FUnit, out);
            }
            break;
        }
        case TState::Ended:
            break;
        }
    }
    return std::size_t(at - data);
}
