#include "longstrings.h"

#include <algorithm>
#include <cstring>

namespace {

// A placeholder's text: a NUL, which no client puts at the start of a
// string it means, and the string's number.
const QByteArray Prefix = QByteArrayLiteral("\\u0000sorvane-long-string:");

// The most bytes of a long string decoded at once: the piece of text
// handed on at a time stays small whatever the size of a read.
constexpr std::size_t MaxPiece = std::size_t(1) << 20;

} // namespace

TLongStrings::TLongStrings(TCandidates candidates, std::size_t bodySize)
    : FCandidates(std::move(candidates)), FLeft(bodySize)
{
}

void TLongStrings::Feed(const char *data, std::size_t size)
{
    while (size > 0) {
        const std::size_t used = FInString ? InString(data, size) : Outside(data, size);
        data += used;
        size -= used;
        FLeft -= std::min(FLeft, used);
    }
}

std::size_t TLongStrings::Outside(const char *data, std::size_t size)
{
    // The structure is followed only as far as finding the document's URI
    // needs; the parser judges the skeleton.
    std::size_t at = 0;
    for (; at < size && data[at] != '"'; ++at) {
        switch (data[at]) {
        case '{':
            FLevels.push_back({true, true, {}});
            break;
        case '[':
            FLevels.push_back({false, false, {}});
            break;
        case '}':
        case ']':
            if (!FLevels.empty())
                FLevels.pop_back();
            break;
        case ':':
            if (!FLevels.empty())
                FLevels.back().ExpectKey = false;
            break;
        case ',':
            if (!FLevels.empty() && FLevels.back().Object) {
                FLevels.back().ExpectKey = true;
                FLevels.back().Key.clear();
            }
            break;
        default:
            break;
        }
    }
    FSkeleton.append(data, qsizetype(at));
    if (at < size) {
        // A string starts.
        FInString = true;
        FDecoder = TJsonStringDecoder();
        FRaw.resize(0);
        FDecoded.resize(0);
        ++at;
    }
    return at;
}

std::size_t TLongStrings::InString(const char *data, std::size_t size)
{
    if (FLong) {
        const std::size_t used = FDecoder.Feed(data, std::min(size, MaxPiece), FDecoded);
        FLong->Append(FDecoded.constData(), std::size_t(FDecoded.size()));
        FDecoded.resize(0);
        if (FDecoder.Ended())
            StringEnded();
        return used;
    }
    // Short so far: its escaped bytes are kept for the skeleton, no more
    // than tell whether it is long.
    const std::size_t room = std::size_t(MinLength + 2 - FRaw.size());
    const std::size_t used = FDecoder.Feed(data, std::min(size, room), FDecoded);
    FRaw.append(data, qsizetype(used));
    const qsizetype contents = FRaw.size() - (FDecoder.Ended() ? 1 : 0);
    if (contents > MinLength) {
        // Its text is no longer than the body's bytes left and those
        // decoded so far.
        const std::size_t capacity = FLeft == 0 ? 0 : FLeft + std::size_t(FDecoded.size());
        FLong.emplace(FCandidates ? FCandidates(FUri) : std::vector<TTextPieces::TText>(), qsizetype(capacity));
        FLong->Append(FDecoded.constData(), std::size_t(FDecoded.size()));
        FDecoded.resize(0);
        FRaw.resize(0);
    }
    if (FDecoder.Ended())
        StringEnded();
    return used;
}

void TLongStrings::StringEnded()
{
    FInString = false;
    const bool key = !FLevels.empty() && FLevels.back().Object && FLevels.back().ExpectKey;
    if (FLong) {
        FSkeleton.append('"');
        FSkeleton.append(Prefix + QByteArray::number(qsizetype(FStrings.size())));
        FSkeleton.append('"');
        FStrings.push_back({std::move(FLong), FDecoder.Valid()});
        FLong.reset();
        if (key)
            FLevels.back().Key.clear();
        return;
    }
    FSkeleton.append('"');
    FSkeleton.append(FRaw);
    if (key)
        FLevels.back().Key = FDecoded;
    else if (AtUri() && FDecoder.Valid())
        FUri = QString::fromUtf8(FDecoded);
    FRaw.resize(0);
    FDecoded.resize(0);
}

bool TLongStrings::AtUri() const
{
    static const QByteArray path[] = {"params", "textDocument", "uri"};
    if (FLevels.size() != std::size(path))
        return false;
    for (std::size_t level = 0; level < FLevels.size(); ++level)
        if (!FLevels[level].Object || FLevels[level].Key != path[level])
            return false;
    return true;
}

std::optional<TTextPieces> TLongStrings::Take(const QJsonValue &value)
{
    if (!value.isString())
        return std::nullopt;
    const QString text = value.toString();
    static const QString prefix = QStringLiteral("%1sorvane-long-string:").arg(QChar(0));
    if (!text.startsWith(prefix)) {
        TTextPieces pieces;
        const QByteArray utf8 = text.toUtf8();
        pieces.Append(utf8.constData(), std::size_t(utf8.size()));
        return pieces;
    }
    bool ok = false;
    const qsizetype index = text.mid(prefix.size()).toLongLong(&ok);
    if (!ok || index < 0 || std::size_t(index) >= FStrings.size())
        return std::nullopt;
    TLongString taken = std::move(FStrings[std::size_t(index)]);
    FStrings.clear();
    if (!taken.Valid || !taken.Text)
        return std::nullopt;
    return std::move(taken.Text);
}

std::optional<QByteArray> TLongStrings::TakeUtf8(const QJsonValue &value)
{
    std::optional<TTextPieces> text = Take(value);
    if (!text)
        return std::nullopt;
    return std::move(*text).Build();
}
