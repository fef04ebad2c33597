// Long strings of a message body, taken out before Qt's JSON parser sees
// the body. A document's text is one JSON string of up to hundreds of
// megabytes; the parser would build it as UTF-16 a character at a time
// (the text's escapes take it off its fast path) and keep it twice, and
// the body itself would be a third copy. Here the body is read as it
// comes, in pieces: each long string is decoded to UTF-8 as its bytes
// arrive (into a TTextPieces, which keeps only what differs from the open
// documents' texts) and the parser later sees a short placeholder in its
// place; the rest of the body, its skeleton, is kept for the parser.
#pragma once

#include "jsonstringdecoder.h"
#include "textpieces.h"

#include <QByteArray>
#include <QJsonValue>
#include <QString>
#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

class TLongStrings {
public:
    // Strings with more bytes than this between their quotes are taken
    // out.
    static constexpr qsizetype MinLength = 4096;
    // The texts a long string is compared with, given the document URI
    // read before it in the message (params.textDocument.uri), or an
    // empty one when none was.
    using TCandidates = std::function<std::vector<TTextPieces::TText>(const QString &uri)>;

    // bodySize: the body's length, when known.
    explicit TLongStrings(TCandidates candidates = {}, std::size_t bodySize = 0);

    // The body's next bytes.
    void Feed(const char *data, std::size_t size);
    // The body read so far with each long string replaced by a
    // placeholder string.
    const QByteArray &Skeleton() const { return FSkeleton; }
    // The text of a string value: a placeholder's long string (the other
    // long strings are let go then), any other string's UTF-8. Nothing
    // when the value is not a string, or a backslash-u escape in it has no
    // four hexadecimal digits.
    std::optional<TTextPieces> Take(const QJsonValue &value);
    // The same, built.
    std::optional<QByteArray> TakeUtf8(const QJsonValue &value);

private:
    // An object or array the bytes are in, and in an object the key of
    // the value being read.
    struct TLevel {
        bool Object = false;
        bool ExpectKey = false;
        QByteArray Key;
    };
    struct TLongString {
        std::optional<TTextPieces> Text;
        bool Valid = true;
    };

    std::size_t Outside(const char *data, std::size_t size);
    std::size_t InString(const char *data, std::size_t size);
    void StringEnded();
    // Whether a value read now is params.textDocument.uri.
    bool AtUri() const;

    TCandidates FCandidates;
    // The bytes of the body not fed yet, when its length is known.
    std::size_t FLeft = 0;
    QByteArray FSkeleton;
    std::vector<TLevel> FLevels;
    QString FUri;
    // The string being read: its escaped bytes while it is short, its
    // text so far (of a long one, the last piece's).
    bool FInString = false;
    TJsonStringDecoder FDecoder;
    QByteArray FRaw;
    QByteArray FDecoded;
    std::optional<TTextPieces> FLong;
    std::vector<TLongString> FStrings;
};
