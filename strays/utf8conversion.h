// Text in another encoding converted to UTF-8 with ICU's converters, in
// pieces of any size: a character split between two pieces is converted
// whole. Bytes that the encoding does not map to a character are not
// guessed at: they are counted with their offsets, and a caller refuses
// the conversion when there are any. Line ends stay as they are; the
// byte-order mark at the start of the result too, unless the conversion is
// told to add or remove one.
#pragma once

#include "bytebuffer.h"
#include "byteclassscan.h"
#include "documentspans.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

struct UConverter;

// What becomes of a byte-order mark (U+FEFF, EF BB BF in UTF-8) at the start
// of the result: kept as the text has it or not, added when missing, or
// removed when there.
enum class TByteOrderMark { Keep, Add, Remove };

class TUtf8Conversion {
public:
    // Raises std::invalid_argument when ICU knows no encoding of the name.
    // The path says how single-byte encodings are converted: with AVX2, 32
    // bytes at a time, or (any other path) eight bytes at a time in plain
    // C++; a path the processor lacks falls back to the plain one. Both
    // give the same result.
    explicit TUtf8Conversion(const std::string &encoding, TByteScanPath path = BestByteScanPath());
    ~TUtf8Conversion();
    TUtf8Conversion(const TUtf8Conversion &) = delete;
    TUtf8Conversion &operator=(const TUtf8Conversion &) = delete;

    // Converts the next size bytes and appends their UTF-8 to out; last
    // says that no more follow (an unfinished character then is unmapped).
    void Convert(const std::uint8_t *data, std::size_t size, bool last, TByteBuffer &out);

    // The byte-order mark's fate; set before the first Convert.
    void SetByteOrderMark(TByteOrderMark mark) { FMark = mark; }
    // What was done to the mark: Add or Remove, or Keep when the result
    // was as asked already.
    TByteOrderMark ByteOrderMarkChange() const { return FMarkChange; }

    // The number of unmapped byte sequences so far, and the offsets of the
    // first ones (at most kOffsetsKept).
    std::uint64_t UnmappedCount() const { return FUnmapped.Count; }
    const std::vector<std::uint64_t> &UnmappedOffsets() const { return FUnmapped.Offsets; }
    static constexpr std::size_t kOffsetsKept = 10;

    // Whether the encoding maps each byte on its own, and then the UTF-8 a
    // byte becomes (empty when it maps to nothing).
    bool ByteByByte() const { return FByteTable; }
    const std::string &CharacterOf(std::uint8_t byte) const { return FTable[byte]; }

    // The encoding's name as IANA lists it, or as given when it has none.
    const std::string &Encoding() const { return FEncoding; }

    struct TUnmapped {
        std::uint64_t Count = 0;
        std::vector<std::uint64_t> Offsets;
        std::uint64_t PieceOffset = 0;           // of the piece being converted
        const char *PieceStart = nullptr;
    };

private:
    void ConvertPiece(const std::uint8_t *data, std::size_t size, bool last, TByteBuffer &out);
    void ConvertUnits(const std::uint8_t *data, std::size_t size, bool flush, TByteBuffer &out);
    void ConvertBytes(const std::uint8_t *data, std::size_t size, TByteBuffer &out);
    // Converts from data (offset bytes into the text) until it is all read
    // or the room left at write is too short to go on; returns the bytes
    // read and moves write on.
    std::size_t ConvertByteRun(const std::uint8_t *data, std::size_t size, std::uint8_t *&write,
                               const std::uint8_t *writeEnd, std::uint64_t offset);
    void AppendUnits(const char16_t *units, std::size_t count, TByteBuffer &out);
    // Until the result has its first character: that character converted
    // on its own from the next bytes, then appended with the mark added or
    // removed before it. Returns the bytes read.
    std::size_t ConvertFirstCharacter(const std::uint8_t *data, std::size_t size, bool last, TByteBuffer &out);

    std::string FEncoding;
    UConverter *FConverter = nullptr;
    std::uint64_t FConsumed = 0;      // bytes converted before this piece
    TUnmapped FUnmapped;
    std::vector<char16_t> FUnits;     // converted units, reused
    char16_t FHeldSurrogate = 0;      // a lead surrogate whose trail comes next
    TByteOrderMark FMark = TByteOrderMark::Keep;
    bool FMarkPending = true;         // the result's first character is still to come
    TByteOrderMark FMarkChange = TByteOrderMark::Keep;
    TByteBuffer FFirst;               // the first character, converted alone
    // Single-byte encodings go through a table of each byte's UTF-8, made
    // by the converter itself: the same result at memory speed.
    bool FByteTable = false;
    std::vector<std::string> FTable;  // by byte; empty: unmapped
    bool FAsciiSame = false;          // whether the table keeps ASCII as it is
    bool FAvx2 = false;               // ASCII copied 32 bytes at a time
    std::size_t FLongest = 1;         // the longest UTF-8 of a byte
    // The same table packed: each byte's UTF-8 in four bytes, and its length.
    std::uint32_t FPacked[256] = {};
    std::uint8_t FPackedLength[256] = {};
};

// A whole document converted: the result, and the unmapped byte sequences
// that forbid using it.
struct TConvertedText {
    TByteBuffer Result;
    std::uint64_t Unmapped = 0;
    std::vector<std::uint64_t> UnmappedOffsets; // the first ones
    std::string Encoding;                       // the encoding's name as IANA lists it
    TByteOrderMark MarkChange = TByteOrderMark::Keep; // a byte-order mark added or removed
};

// Raises std::invalid_argument for an encoding ICU does not know.
TConvertedText ConvertText(const TDocumentSpans &spans, const std::string &encoding,
                           TByteOrderMark mark = TByteOrderMark::Keep);

// Whether the document's conversion would begin with a byte-order mark,
// from its first bytes; raises std::invalid_argument as above.
bool ConversionBeginsWithMark(const TDocumentSpans &spans, const std::string &encoding);

// For each character (its UTF-8), the bytes of the encoding that convert to
// it: ICU's mapping back, kept only when it converts to the same character
// again; empty when there is none. Raises std::invalid_argument as above.
std::vector<std::string> EncodedCharacters(const std::vector<std::string> &characters, const std::string &encoding);
