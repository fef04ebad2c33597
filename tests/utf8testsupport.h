// Helpers of the tests of UTF-8 marking, scans and fixes: documents held as
// two separately allocated pieces, and the plain model of which units are
// marked (decoding unit after unit from the first byte).
#pragma once

#include "byteclassscan.h"
#include "documentspans.h"
#include "utf8decoder.h"

#include <QByteArray>
#include <initializer_list>
#include <utility>
#include <vector>

// The bytes split at `split` into two pieces in memory of their own, so
// that a read across the split from one piece would not find the other.
class TTwoPieces {
public:
    TTwoPieces(const QByteArray &bytes, qsizetype split) : FFirst(bytes.left(split)), FSecond(bytes.mid(split)) {}
    TDocumentSpans Spans() const { return {{{Bytes(FFirst), std::size_t(FFirst.size())},
                                            {Bytes(FSecond), std::size_t(FSecond.size())}}}; }

private:
    static const std::uint8_t *Bytes(const QByteArray &a) { return reinterpret_cast<const std::uint8_t *>(a.constData()); }
    QByteArray FFirst, FSecond;
};

inline TByteClassSet ByteSetOf(std::initializer_list<std::pair<int, int>> ranges)
{
    TByteClassSet set{};
    for (const auto &[first, last] : ranges)
        for (int value = first; value <= last; ++value)
            set[value / 8] |= std::uint8_t(1u << (value % 8));
    return set;
}

// The default marked set: everything but printable ASCII, LF and CR.
inline TByteClassSet DefaultMarkedBytes()
{
    return ByteSetOf({{0, 9}, {11, 12}, {14, 31}, {127, 255}});
}

inline TUtf8Rules DefaultUtf8Rules()
{
    TUtf8Rules rules;
    rules.MarkedAscii = DefaultMarkedBytes();
    return rules;
}

// Every unit of the document in order, decoded one after the other.
inline std::vector<TUtf8Unit> UnitsByModel(const TDocumentSpans &spans, const TUtf8Marker &marker)
{
    std::vector<TUtf8Unit> units;
    for (std::size_t pos = 0; pos < TotalSize(spans);) {
        units.push_back(DecodeUtf8UnitAt(spans, pos, marker));
        pos += units.back().Length;
    }
    return units;
}
