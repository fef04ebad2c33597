#include "longstrings.h"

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

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The four hexadecimal digits at data; -1 when they are not.
int Hex4(const char *data, const char *end)
{
    if (end - data < 4)
        return -1;
    int value = 0;
    for (int i = 0; i < 4; ++i) {
        const int digit = HexDigit(data[i]);
        if (digit < 0)
            return -1;
        value = value * 16 + digit;
    }
    return value;
}

void AppendUtf8(QByteArray &out, char32_t c)
{
    if (c < 0x80) {
        out.append(char(c));
    } else if (c < 0x800) {
        out.append(char(0xC0 | (c >> 6)));
        out.append(char(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.append(char(0xE0 | (c >> 12)));
        out.append(char(0x80 | ((c >> 6) & 0x3F)));
        out.append(char(0x80 | (c & 0x3F)));
    } else {
        out.append(char(0xF0 | (c >> 18)));
        out.append(char(0x80 | ((c >> 12) & 0x3F)));
        out.append(char(0x80 | ((c >> 6) & 0x3F)));
        out.append(char(0x80 | (c & 0x3F)));
    }
}

} // namespace

std::optional<QByteArray> DecodeJsonString(const char *data, qsizetype size)
{
    QByteArray out;
    out.reserve(size);
    const char *end = data + size;
    for (const char *at = data; at < end;) {
        const void *found = std::memchr(at, '\\', std::size_t(end - at));
        const char *escape = found ? static_cast<const char *>(found) : end;
        out.append(at, escape - at);
        if (escape == end)
            break;
        if (escape + 1 == end)
            return std::nullopt;
        at = escape + 2;
        switch (escape[1]) {
        case '"': out.append('"'); break;
        case '\\': out.append('\\'); break;
        case '/': out.append('/'); break;
        case 'b': out.append('\b'); break;
        case 'f': out.append('\f'); break;
        case 'n': out.append('\n'); break;
        case 'r': out.append('\r'); break;
        case 't': out.append('\t'); break;
        case 'u': {
            const int unit = Hex4(at, end);
            if (unit < 0)
                return std::nullopt;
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
            AppendUtf8(out, c);
            break;
        }
        default:
            return std::nullopt;
        }
    }
    return out;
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

std::optional<QByteArray> TLongStrings::Utf8(const QJsonValue &value) const
{
    if (!value.isString())
        return std::nullopt;
    const QString text = value.toString();
    static const QString prefix = QString::fromUtf8(DecodeJsonString(Prefix.constData(), Prefix.size()).value());
    if (text.startsWith(prefix)) {
        bool ok = false;
        const qsizetype index = text.mid(prefix.size()).toLongLong(&ok);
        if (ok && index >= 0 && std::size_t(index) < FStrings.size() && !FBody.isNull()) {
            const auto [from, size] = FStrings[std::size_t(index)];
            return DecodeJsonString(FBody.constData() + from, size);
        }
    }
    return text.toUtf8();
}

void TLongStrings::Release()
{
    FBody = QByteArray();
    FStrings.clear();
}
