// Helpers of the tests of UTF-8 marking, scans and fixes: documents held as
// two separately allocated pieces, and the plain model of which units are
// marked (decoding unit after unit from the first byte).
#pragma once

#include "byteclassscan.h"
#include "documentspans.h"
#include "utf8decoder.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QRandomGenerator>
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

// The bytes as a document of one piece.
inline TDocumentSpans SpansOf(const QByteArray &bytes)
{
    return {TByteSpan{reinterpret_cast<const std::uint8_t *>(bytes.constData()), std::size_t(bytes.size())},
            TByteSpan{}};
}

// A file's whole content; empty when it cannot be read.
inline QByteArray ReadAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline TByteSet ByteSetOf(std::initializer_list<std::pair<int, int>> ranges)
{
    TByteSet set{};
    for (const auto &[first, last] : ranges)
        set.AddRange(std::uint8_t(first), std::uint8_t(last));
    return set;
}

// The default marked set: everything but printable ASCII, LF and CR.
inline TByteSet DefaultMarkedBytes()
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

// Pieces of text of every kind the scans treat differently.
inline const std::vector<QByteArray> &Fragments()
{
    static const std::vector<QByteArray> fragments = {
        "Hello, world ", "a", "\n", "\r\n", "\t", "\x7F", "\x01",
        "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82 ",  // Cyrillic
        "\xC3\xA9", "\xC3\xA9t\xC3\xA9 ", "\xE2\x80\x94", "\xE2\x82\xAC", "\xE4\xB8\xAD\xE6\x96\x87",
        "\xC2\xA0", "\xE2\x80\x89", "\xE2\x80\x8B", "\xE2\x80\xAE", "\xEF\xBB\xBF", "\xEF\xBF\xBF",
        "\xCD\xB8", "\xC2\x85", "\xF0\x9F\x98\x80",
        "\x80", "\xC0\xAF", "\xE0\x80\x80", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xFF", "\xF5",
        "\xE2\x80", "\xD0", "\xD0\xD0", "\x80\x80\x80\x80\x80", "\xF0\x9F\x98",
        // Mojibake: "é", "’" and "при" read through Windows-1252, "à" through
        // Latin-1 (its second character a no-break space).
        "\xC3\x83\xC2\xA9", "\xC3\xA2\xE2\x82\xAC\xE2\x84\xA2", "\xC3\x90\xC2\xBF\xC3\x91\xE2\x82\xAC\xC3\x90\xC2\xB8",
        "\xC3\x83\xC2\xA0",
        // Characters judged with their neighbours: joiners and selectors
        // (also after a pictograph, twice in a row, and after a virama),
        // bidi marks next to Arabic, spaces in number patterns, a keycap,
        // and Cyrillic after an accented letter.
        "\xE2\x80\x8D", "\xE2\x80\x8C", "\xEF\xB8\x8F", "\xC2\xA9", "\xE2\x9D\xA4", "\xF0\x9F\x91\xA8",
        "\xE0\xA4\x95\xE0\xA5\x8D", "\xE2\x80\x8F", "\xD8\xB9\xD8\xB1", "10\xC2\xA0" "000", "1\xEF\xB8\x8F\xE2\x83\xA3",
        "\xC3\xA9\xD1\x80",
    };
    return fragments;
}

// Up to 60 fragments in random order.
inline QByteArray RandomDocument(QRandomGenerator &random)
{
    const QByteArray cyrillic = Fragments()[7];
    QByteArray data;
    const int count = random.bounded(60);
    for (int i = 0; i < count; ++i) {
        // Long clean runs now and then, so that whole blocks are skipped.
        if (random.bounded(6) == 0)
            data += random.bounded(2) ? cyrillic.repeated(random.bounded(1, 12)) : QByteArray(random.bounded(1, 120), 'x');
        else
            data += Fragments()[std::size_t(random.bounded(int(Fragments().size())))];
    }
    return data;
}
