// Documents for the tests of the stray-byte library: bytes held as two
// separate pieces split anywhere, edited the way a gap buffer is (the
// pieces then meet at the end of the new bytes).
#pragma once

#include <QByteArray>
#include <QRandomGenerator>

#include "documentspans.h"

class TTestDocument {
public:
    explicit TTestDocument(const QByteArray &bytes = {}, qsizetype split = 0) { SetBytes(bytes, split); }

    void SetBytes(const QByteArray &bytes, qsizetype split)
    {
        split = qBound<qsizetype>(0, split, bytes.size());
        Front = bytes.left(split);
        Back = bytes.mid(split);
    }
    QByteArray Bytes() const { return Front + Back; }
    std::size_t Size() const { return std::size_t(Front.size() + Back.size()); }
    TDocumentSpans Spans() const { return {TByteSpan{Data(Front), std::size_t(Front.size())},
                                           TByteSpan{Data(Back), std::size_t(Back.size())}}; }
    // Replaces oldCount bytes at pos by the new bytes.
    void Replace(qsizetype pos, qsizetype oldCount, const QByteArray &newBytes)
    {
        QByteArray bytes = Bytes();
        bytes.replace(pos, oldCount, newBytes);
        SetBytes(bytes, pos + newBytes.size());
    }

private:
    static const std::uint8_t *Data(const QByteArray &bytes)
    {
        return reinterpret_cast<const std::uint8_t *>(bytes.constData());
    }

    QByteArray Front, Back;
};

inline const std::uint8_t *BytesOf(const QByteArray &bytes)
{
    return reinterpret_cast<const std::uint8_t *>(bytes.constData());
}

// size random bytes drawn from alphabet (all values when it is empty).
inline QByteArray RandomBytes(QRandomGenerator &random, qsizetype size, const QByteArray &alphabet = {})
{
    QByteArray bytes(size, '\0');
    for (char &byte : bytes)
        byte = alphabet.isEmpty() ? char(random.bounded(256)) : alphabet[random.bounded(int(alphabet.size()))];
    return bytes;
}
