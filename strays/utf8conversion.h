// Text in another encoding converted to UTF-8 with ICU's converters, in
// pieces of any size: a character split between two pieces is converted
// whole. Bytes that the encoding does not map to a character are not
// guessed at: they are counted with their offsets, and a caller refuses
// the conversion when there are any.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

struct UConverter;

class TUtf8Conversion {
public:
    // Raises std::invalid_argument when ICU knows no encoding of the name.
    explicit TUtf8Conversion(const std::string &encoding);
    ~TUtf8Conversion();
    TUtf8Conversion(const TUtf8Conversion &) = delete;
    TUtf8Conversion &operator=(const TUtf8Conversion &) = delete;

    // Converts the next size bytes and appends their UTF-8 to out; last
    // says that no more follow (an unfinished character then is unmapped).
    void Convert(const std::uint8_t *data, std::size_t size, bool last, std::string &out);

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
    void ConvertUnits(const std::uint8_t *data, std::size_t size, bool flush, std::string &out);
    void ConvertBytes(const std::uint8_t *data, std::size_t size, std::string &out);
    void AppendUnits(const char16_t *units, std::size_t count, std::string &out);
    void NoteUnmapped(std::uint64_t offset);

    std::string FEncoding;
    UConverter *FConverter = nullptr;
    std::uint64_t FConsumed = 0;      // bytes converted before this piece
    TUnmapped FUnmapped;
    std::vector<char16_t> FUnits;     // converted units, reused
    char16_t FHeldSurrogate = 0;      // a lead surrogate whose trail comes next
    // Single-byte encodings go through a table of each byte's UTF-8, made
    // by the converter itself: the same result at memory speed.
    bool FByteTable = false;
    std::vector<std::string> FTable;  // by byte; empty: unmapped
    bool FAsciiSame = false;          // whether the table keeps ASCII as it is
    // The same table packed: each byte's UTF-8 in four bytes, and its length.
    std::uint32_t FPacked[256] = {};
    std::uint8_t FPackedLength[256] = {};
};
