// What a conversion to UTF-8 would change, for the window to show before it
// converts: each distinct byte value that changes, with the character it
// becomes, how often it occurs and where first (line:column, and offset).
// Encodings of more than one byte a character list the characters outside
// ASCII of the result instead, where they first stand in it, each with the
// bytes of the encoding that become it.
//
// The whole document is considered, a slice at a time, so that a window
// stays responsive on a large one: a single-byte encoding needs one pass of
// byte counts (and a look for each value's first occurrence, which stops
// once every value present is found), any other the conversion itself.
#pragma once

#include "bytebuffer.h"
#include "documentspans.h"
#include "lineindex.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

class TUtf8Conversion;

struct TConversionChange {
    // The byte in the document; for a character of the result, the bytes of
    // the encoding that become it (empty when they cannot be told).
    std::string Bytes;
    std::string Character; // its UTF-8; empty when the encoding does not map the bytes
    std::uint64_t Count = 0;
    // Where the first stands, as lineindex.h counts lines: for single
    // bytes in the document (a column of bytes is one of characters), for
    // a character of the result in the result, its column counting
    // characters (and no LineStart).
    TLineColumn First;
    std::optional<std::uint64_t> Offset;  // the first's offset in the document, for single bytes
};

struct TConversionPreview {
    std::vector<TConversionChange> Changes; // by first occurrence
    std::uint64_t Unmapped = 0;             // byte sequences the encoding does not map
    std::optional<std::uint64_t> FirstUnmapped; // the offset of the first
    std::string Encoding;                   // the encoding's name as IANA lists it
};

class TConversionPreviewer {
public:
    // Raises std::invalid_argument for an encoding ICU does not know. The
    // document must stay as it is until the preview is done.
    TConversionPreviewer(const TDocumentSpans &spans, const std::string &encoding);
    ~TConversionPreviewer();
    TConversionPreviewer(const TConversionPreviewer &) = delete;
    TConversionPreviewer &operator=(const TConversionPreviewer &) = delete;

    // Goes on through about `bytes` more bytes of the document; returns
    // whether the preview is done.
    bool More(std::size_t bytes);
    bool Done() const { return FDone; }
    // How far, in percent.
    int Percent() const;
    // The preview, once Done.
    const TConversionPreview &Preview() const { return FPreview; }

private:
    void TallyBytes(std::size_t from, std::size_t to);
    void TallyCharacters(const std::uint8_t *data, std::size_t size);
    void Finish();
    // The place of offset, which no earlier call passed: the line ends
    // are counted on from the last one asked for.
    TLineColumn PlaceOf(std::size_t offset);

    TDocumentSpans FSpans;
    std::size_t FSize = 0;
    std::size_t FAt = 0; // bytes of the document looked at so far
    bool FDone = false;
    std::unique_ptr<TUtf8Conversion> FConversion;
    TConversionPreview FPreview;
    // Single-byte encodings: per byte value its count, and its first
    // offset and place once found.
    std::array<std::uint64_t, 256> FCounts{};
    std::array<std::optional<std::size_t>, 256> FFirstOffsets{};
    std::array<TLineColumn, 256> FFirstPlaces{};
    std::size_t FPlaceAt = 0;  // the offset the lines are counted up to
    TLineColumn FPlace;         // its place
    // Other encodings: the piece converted last, and the characters found,
    // by code point; the place in the result the tally has reached.
    TByteBuffer FPiece;
    std::unordered_map<char32_t, std::size_t> FIndex;
    TLineColumn FResultPlace;
    bool FAfterCr = false;
};

// The whole preview at once.
TConversionPreview PreviewConversion(const TDocumentSpans &spans, const std::string &encoding);
