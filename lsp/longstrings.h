// Long strings of a message body, taken out before Qt's JSON parser sees
// the body. A document's text is one JSON string of up to hundreds of
// megabytes; the parser would build it as UTF-16 a character at a time
// (the text's escapes take it off its fast path) and keep it twice. Here
// each long string is left in the body, where the parser sees a short
// placeholder in its place, and is decoded to UTF-8 once, in the body's
// own memory, when the server takes it.
#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <cstddef>
#include <optional>
#include <vector>

class TLongStrings {
public:
    // Strings with more bytes than this between their quotes are taken
    // out.
    static constexpr qsizetype MinLength = 4096;

    // Takes the body over; Skeleton() is the body with each long string
    // replaced by a placeholder string.
    explicit TLongStrings(QByteArray body);

    const QByteArray &Skeleton() const { return FSkeleton; }
    // The UTF-8 text of a string value: a placeholder is decoded from the
    // body, in its place (the body's memory becomes the text's, so a large
    // text is not held twice, nor written to fresh memory), any other
    // string converted. Nothing when the value is not a string, or a
    // backslash-u escape is cut short. The body is gone after a placeholder
    // was taken.
    std::optional<QByteArray> TakeUtf8(const QJsonValue &value);

private:
    QByteArray FBody;
    QByteArray FSkeleton;
    // The escaped contents (between the quotes) of each string taken out.
    std::vector<std::pair<qsizetype, qsizetype>> FStrings;
};

// Decodes the escaped contents of a JSON string (without its quotes),
// data[from, from + size), to UTF-8 at data[0] on (the text is never longer
// than its escaped form, so the two may overlap); returns the text's
// length, or -1 for a backslash-u escape without four hexadecimal digits. As in
// Qt's parser, a backslash before any other character stands for that
// character; a lone surrogate escape becomes U+FFFD (UTF-8 cannot hold it).
qsizetype DecodeJsonString(char *data, qsizetype from, qsizetype size);
