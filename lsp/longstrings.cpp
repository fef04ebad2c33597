#include "longstrings.h"

#include <charconv>
#include <cstring>

namespace {

// A placeholder's text: a NUL, which no client puts at the start of a
// string it means, and the string's number.
const QByteArray Prefix = QByteArrayLiteral("\\u0000sorvane-long-string:");

// The closing quote of the string whose contents start at from; -1 when
// the body ends first.
qsizetype ClosingQuote(const QByteArray &body, qsizetype from)
{
    const char *data = body.constData();
    for (qsizetype at = from; at < body.size();) {
        const void *quote = std::memchr(data + at, '"', std::size_t(body.size() - at));
        if (!quote)
            return -1;
        const qsizetype found = static_cast<const char *>(quote) - data;
        qsizetype backslashes = 0;
        while (found - backslashes > from && data[found - backslashes - 1] == '\\')
            ++backslashes;
        if (backslashes % 2 == 0)
            return found;
        at = found + 1;
    }
    return -1;
}

// The four hexadecimal digits at data; -1 when they are not.
int Hex4(const char *data, const char *end)
{
    if (end - data < 4)
        return -1;
    unsigned value = 0;
    const auto [stop, error] = std::from_chars(data, data + 4, value, 16);
    return error == std::errc() && stop == data + 4 ? int(value) : -1;
}

// Writes the character's UTF-8 bytes at out; returns the end.
char *PutUtf8(char *out, char32_t c)
{
    if (c < 0x80) {
        *out++ = char(c);
    } else if (c < 0x800) {
        *out++ = char(0xC0 | (c >> 6));
        *out++ = char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        *out++ = char(0xE0 | (c >> 12));
        *out++ = char(0x80 | ((c >> 6) & 0x3F));
        *out++ = char(0x80 | (c & 0x3F));
    } else {
        *out++ = char(0xF0 | (c >> 18));
        *out++ = char(0x80 | ((c >> 12) & 0x3F));
        *out++ = char(0x80 | ((c >> 6) & 0x3F));
        *out++ = char(0x80 | (c & 0x3F));
    }
    return out;
}

} // namespace

qsizetype DecodeJsonString(char *data, qsizetype from, qsizetype size)
{
    char *out = data;
    const char *end = data + from + size;
    for (const char *at = data + from; at < end;) {
        const void *found = std::memchr(at, '\\', std::size_t(end - at));
        const char *escape = found ? static_cast<const char *>(found) : end;
        std::memmove(out, at, std::size_t(escape - at));
        out += escape - at;
        if (escape == end)
            break;
        if (escape + 1 == end)
            return -1;
        at = escape + 2;
        switch (escape[1]) {
        case '"': *out++ = '"'; break;
        case '\\': *out++ = '\\'; break;
        case '/': *out++ = '/'; break;
        case 'b': *out++ = '\b'; break;
        case 'f': *out++ = '\f'; break;
        case 'n': *out++ = '\n'; break;
        case 'r': *out++ = '\r'; break;
        case 't': *out++ = '\t'; break;
        case 'u': {
            const int unit = Hex4(at, end);
            if (unit < 0)
                return -1;
            at += 4;
            char32_t c = char32_t(unit);
            if (unit >= 0xD800 && unit <= 0xDBFF && end - at >= 6 && at[0] == '\\' && at[1] == 'u') {
                const int low = Hex4(at + 2, end);
                if (low >= 0xDC00 && low <= 0xDFFF) {
                    c = 0x10000 + ((char32_t(unit) - 0xD800) << 10) + (char32_t(low) - 0xDC00);
                    at += 6;
                }
            }
            if (c >= 0xD800 && c <= 0xDFFF)
                c = 0xFFFD;
            // Six bytes of escape at least were read: the (at most four)
            // bytes written stay behind the reading.
            out = PutUtf8(out, c);
            break;
        }
        default:
            // As Qt's parser reads it: any other character stands for
            // itself.
            *out++ = escape[1];
            break;
        }
    }
    return out - data;
}

TLongStrings::TLongStrings(QByteArray body) : FBody(std::move(body))
{
    const char *data = FBody.constData();
    qsizetype copied = 0;
    for (qsizetype at = 0; at < FBody.size();) {
        const void *quote = std::memchr(data + at, '"', std::size_t(FBody.size() - at));
        if (!quote)
            break;
        const qsizetype open = static_cast<const char *>(quote) - data;
        const qsizetype close = ClosingQuote(FBody, open + 1);
        if (close < 0)
            break; // not JSON: the parser says so
        if (close - open - 1 > MinLength) {
            FSkeleton.append(data + copied, open + 1 - copied);
            FSkeleton.append(Prefix + QByteArray::number(qsizetype(FStrings.size())));
            FStrings.emplace_back(open + 1, close - open - 1);
            copied = close;
        }
        at = close + 1;
    }
    if (FStrings.empty())
        FSkeleton = FBody;
    else
        FSkeleton.append(data + copied, FBody.size() - copied);
}

std::optional<QByteArray> TLongStrings::TakeUtf8(const QJsonValue &value)
{
    if (!value.isString())
        return std::nullopt;
    const QString text = value.toString();
    static const QString prefix = QStringLiteral("%1sorvane-long-string:").arg(QChar(0));
    if (text.startsWith(prefix)) {
        bool ok = false;
        const qsizetype index = text.mid(prefix.size()).toLongLong(&ok);
        if (!ok || index < 0 || std::size_t(index) >= FStrings.size() || FBody.isNull())
            return std::nullopt;
        const auto [from, size] = FStrings[std::size_t(index)];
        FStrings.clear();
        QByteArray body = std::exchange(FBody, QByteArray());
        const qsizetype length = DecodeJsonString(body.data(), from, size);
        if (length < 0)
            return std::nullopt;
        body.truncate(length);
        return body;
    }
    return text.toUtf8();
}
