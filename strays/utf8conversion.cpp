#include "utf8conversion.h"

#include "spanparts.h"

#include <unicode/ucnv.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>

#include <algorithm>
#include <bit>
#include <cstring>
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace {

constexpr std::size_t kUnitBuffer = std::size_t(64) << 10;
// The result of a single-byte encoding grows by this much at a time: the
// string fills what it adds with zeros, which costs little while the step
// stays in the processor's cache and is written over at once.
constexpr std::size_t kRoomStep = std::size_t(64) << 10;
// The room a step of each run needs at least: the UTF-8 of a block (four
// bytes a byte at most) and the whole block stored once more after it.
constexpr std::size_t kVectorRoom = 32 * 4 + 32;
constexpr std::size_t kWordRoom = 8 * 4 + 8;
constexpr std::size_t kByteRoom = 4;

void NoteUnmapped(TUtf8Conversion::TUnmapped &unmapped, std::uint64_t offset)
{
    ++unmapped.Count;
    if (unmapped.Offsets.size() < TUtf8Conversion::kOffsetsKept)
        unmapped.Offsets.push_back(offset);
}

// ICU calls this for bytes it cannot convert: they are counted with their
// offset and left out, so that the conversion goes on to find the others.
void RecordUnmapped(const void *context, UConverterToUnicodeArgs *args, const char *, int32_t length,
                    UConverterCallbackReason reason, UErrorCode *error)
{
    if (reason > UCNV_IRREGULAR)
        return; // reset, close, clone
    auto *unmapped = static_cast<TUtf8Conversion::TUnmapped *>(const_cast<void *>(context));
    const std::int64_t inPiece = std::int64_t(args->source - unmapped->PieceStart) - length;
    NoteUnmapped(*unmapped,
                 std::uint64_t(std::max<std::int64_t>(0, std::int64_t(unmapped->PieceOffset) + inPiece)));
    *error = U_ZERO_ERROR;
}

std::string Utf8Of(const UChar *units, int32_t count)
{
    std::string text(std::size_t(count) * 3, '\0');
    UErrorCode error = U_ZERO_ERROR;
    int32_t length = 0;
    u_strToUTF8(text.data(), int32_t(text.size()), &length, units, count, &error);
    text.resize(U_SUCCESS(error) ? std::size_t(length) : 0);
    return text;
}

// A single-byte encoding's table as the runs below read it, and where the
// run is: the offset of its first byte in the whole text, for the bytes
// that are unmapped. The runs take it by value: its pointers then stay in
// registers, as the bytes they write cannot change them.
struct TByteRun {
    const std::uint32_t *Packed;      // each byte's UTF-8 in four bytes
    const std::uint8_t *Length;       // and its length, 0 when unmapped
    TUtf8Conversion::TUnmapped *Unmapped;
    std::uint64_t Offset;
};

// One byte through the table: four bytes written, as many kept as its
// UTF-8 has.
inline std::uint8_t *PutByte(const TByteRun &run, std::uint8_t value, std::size_t at, std::uint8_t *write)
{
    std::memcpy(write, run.Packed + value, 4);
    const std::uint8_t length = run.Length[value];
    if (length == 0) [[unlikely]]
        NoteUnmapped(*run.Unmapped, run.Offset + at);
    return write + length;
}

// The runs below convert data[at, size) while the room left at write
// allows a step, and return where they stopped.

// Byte by byte, for what the faster runs leave and for encodings that do
// not keep ASCII as it is.
std::size_t TableRun(const TByteRun run, const std::uint8_t *data, std::size_t at, std::size_t size, std::uint8_t *&write,
                     const std::uint8_t *writeEnd)
{
    std::uint8_t *out = write;
    for (; at < size && std::size_t(writeEnd - out) >= kByteRoom; ++at)
        out = PutByte(run, data[at], at, out);
    write = out;
    return at;
}

// Bit 7 of each byte of data[0, 8), byte i in bits 8i to 8i + 7.
inline std::uint64_t HighBits(const std::uint8_t *data)
{
    std::uint64_t word;
    std::memcpy(&word, data, 8);
    if constexpr (std::endian::native == std::endian::big)
        word = __builtin_bswap64(word);
    return word & 0x8080808080808080u;
}

// Eight bytes at a time in plain C++ (ASCII kept as it is): each word is
// written whole; a byte from 0x80 up is written through the table where it
// stands, and the bytes after it are written whole again behind its UTF-8.
std::size_t WordRun(const TByteRun run, const std::uint8_t *data, std::size_t at, std::size_t size, std::uint8_t *&write,
                    const std::uint8_t *writeEnd)
{
    std::uint8_t *out = write;
    // A word may be read from eight bytes past its start.
    for (; at + 16 <= size && std::size_t(writeEnd - out) >= kWordRoom; at += 8) {
        std::memcpy(out, data + at, 8);
        std::uint64_t high = HighBits(data + at);
        if (high == 0) {
            out += 8;
            continue;
        }
        std::size_t from = 0; // the first byte of the word whose UTF-8 is not placed
        do {
            const std::size_t i = std::size_t(std::countr_zero(high)) / 8;
            out = PutByte(run, data[at + i], at + i, out + (i - from));
            from = i + 1;
            std::memcpy(out, data + at + from, 8);
            high &= high - 1;
        } while (high);
        out += 8 - from;
    }
    write = out;
    return at;
}

#if defined(__x86_64__) || defined(__i386__)
#define SORVANE_CONVERSION_X86 1

// The same 32 bytes at a time.
__attribute__((target("avx2"))) std::size_t Avx2Run(const TByteRun run, const std::uint8_t *data, std::size_t at,
                                                    std::size_t size, std::uint8_t *&write,
                                                    const std::uint8_t *writeEnd)
{
    std::uint8_t *out = write;
    // A block may be read from 32 bytes past its start.
    for (; at + 64 <= size && std::size_t(writeEnd - out) >= kVectorRoom; at += 32) {
        const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(data + at));
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(out), bytes);
        std::uint32_t high = std::uint32_t(_mm256_movemask_epi8(bytes));
        if (high == 0) {
            out += 32;
            continue;
        }
        std::size_t from = 0;
        do {
            const std::size_t i = std::size_t(std::countr_zero(high));
            out = PutByte(run, data[at + i], at + i, out + (i - from));
            from = i + 1;
            _mm256_storeu_si256(reinterpret_cast<__m256i *>(out),
                                _mm256_loadu_si256(reinterpret_cast<const __m256i *>(data + at + from)));
            high &= high - 1;
        } while (high);
        out += 32 - from;
    }
    write = out;
    return at;
}
#endif

} // namespace

TUtf8Conversion::TUtf8Conversion(const std::string &encoding, TByteScanPath path)
{
    UErrorCode error = U_ZERO_ERROR;
    FConverter = ucnv_open(encoding.c_str(), &error);
    if (U_FAILURE(error) || !FConverter)
        throw std::invalid_argument("unknown encoding \"" + encoding + "\"");
    // The name people know it by; ICU's own names are its table's.
    const char *standard = ucnv_getStandardName(ucnv_getName(FConverter, &error), "IANA", &error);
    FEncoding = U_SUCCESS(error) && standard ? standard : encoding;
    error = U_ZERO_ERROR;
    ucnv_setToUCallBack(FConverter, RecordUnmapped, &FUnmapped, nullptr, nullptr, &error);

    FByteTable = ucnv_getType(FConverter) == UCNV_SBCS || ucnv_getType(FConverter) == UCNV_LATIN_1;
    if (!FByteTable)
        return;
    // Each byte on its own, through a converter that stops at what it
    // cannot map instead of putting a substitute in.
    UConverter *single = ucnv_open(encoding.c_str(), &error);
    ucnv_setToUCallBack(single, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &error);
    FTable.resize(256);
    FAsciiSame = true;
    for (int value = 0; value < 256; ++value) {
        const char byte = char(value);
        UChar units[4];
        UErrorCode byteError = U_ZERO_ERROR;
        ucnv_reset(single);
        const int32_t count = ucnv_toUChars(single, units, 4, &byte, 1, &byteError);
        if (U_SUCCESS(byteError) && count > 0)
            FTable[std::size_t(value)] = Utf8Of(units, count);
        if (value < 0x80 && FTable[std::size_t(value)] != std::string(1, byte))
            FAsciiSame = false;
        const std::string &text = FTable[std::size_t(value)];
        FLongest = std::max(FLongest, text.size());
        FPackedLength[std::size_t(value)] = std::uint8_t(std::min(text.size(), std::size_t(4)));
        std::memcpy(&FPacked[std::size_t(value)], text.data(), FPackedLength[std::size_t(value)]);
    }
    ucnv_close(single);
    // A byte that stands for more than one character is not the table's:
    // ICU's conversion serves such an encoding.
    if (FLongest > 4)
        FByteTable = false;
#if defined(SORVANE_CONVERSION_X86)
    FAvx2 = path == TByteScanPath::Avx2 && ByteScanPathAvailable(TByteScanPath::Avx2);
#else
    (void)path;
#endif
}

TUtf8Conversion::~TUtf8Conversion()
{
    ucnv_close(FConverter);
}

void TUtf8Conversion::Convert(const std::uint8_t *data, std::size_t size, bool last, TByteBuffer &out)
{
    std::size_t at = 0;
    if (FMarkPending && FMark != TByteOrderMark::Keep)
        at = ConvertFirstCharacter(data, size, last, out);
    if (at < size)
        ConvertPiece(data + at, size - at, last, out);
}

std::size_t TUtf8Conversion::ConvertFirstCharacter(const std::uint8_t *data, std::size_t size, bool last,
                                                   TByteBuffer &out)
{
    std::size_t at = 0;
    // Byte by byte until a character comes out; an unmapped byte before it
    // refuses the conversion anyway, and the rest goes on in bulk.
    for (; at < size && FFirst.Size() == 0 && FUnmapped.Count == 0; ++at)
        ConvertPiece(data + at, 1, last && at + 1 == size, FFirst);
    if (FFirst.Size() == 0 && !last)
        return at;
    // The first character, or at the end of an empty result none.
    const std::string_view first(reinterpret_cast<const char *>(FFirst.Data()), FFirst.Size());
    const std::string_view mark = "\xEF\xBB\xBF";
    const bool marked = first.substr(0, mark.size()) == mark;
    if (FMark == TByteOrderMark::Add && !marked && FUnmapped.Count == 0) {
        out.Append(mark);
        FMarkChange = TByteOrderMark::Add;
    }
    if (FMark == TByteOrderMark::Remove && marked) {
        out.Append(first.substr(mark.size()));
        FMarkChange = TByteOrderMark::Remove;
    } else {
        out.Append(first);
    }
    FMarkPending = false;
    return at;
}

void TUtf8Conversion::ConvertPiece(const std::uint8_t *data, std::size_t size, bool last, TByteBuffer &out)
{
    if (FByteTable)
        ConvertBytes(data, size, out);
    else
        ConvertUnits(data, size, last, out);
    FConsumed += size;
}

void TUtf8Conversion::ConvertBytes(const std::uint8_t *data, std::size_t size, TByteBuffer &out)
{
    // Written straight into the buffer, which is not cleared first; the
    // room asked for covers a step of the conversion at most.
    for (std::size_t at = 0; at < size;) {
        const std::size_t room = std::min(kRoomStep, (size - at) * FLongest) + kVectorRoom;
        std::uint8_t *const start = out.Room(room);
        std::uint8_t *write = start;
        at += ConvertByteRun(data + at, size - at, write, start + room, FConsumed + at);
        out.Extend(std::size_t(write - start));
    }
}

std::size_t TUtf8Conversion::ConvertByteRun(const std::uint8_t *data, std::size_t size, std::uint8_t *&write,
                                            const std::uint8_t *writeEnd, std::uint64_t offset)
{
    const TByteRun run{FPacked, FPackedLength, &FUnmapped, offset};
    std::size_t at = 0;
    if (FAsciiSame) {
#if defined(SORVANE_CONVERSION_X86)
        at = FAvx2 ? Avx2Run(run, data, at, size, write, writeEnd) : WordRun(run, data, at, size, write, writeEnd);
#else
        at = WordRun(run, data, at, size, write, writeEnd);
#endif
    }
    return TableRun(run, data, at, size, write, writeEnd);
}

void TUtf8Conversion::ConvertUnits(const std::uint8_t *data, std::size_t size, bool flush, TByteBuffer &out)
{
    FUnmapped.PieceOffset = FConsumed;
    FUnmapped.PieceStart = reinterpret_cast<const char *>(data);
    FUnits.resize(kUnitBuffer);
    const char *source = reinterpret_cast<const char *>(data);
    const char *end = source + size;
    for (;;) {
        UChar *target = reinterpret_cast<UChar *>(FUnits.data());
        UErrorCode error = U_ZERO_ERROR;
        ucnv_toUnicode(FConverter, &target, target + FUnits.size(), &source, end, nullptr, flush, &error);
        AppendUnits(FUnits.data(), std::size_t(target - reinterpret_cast<UChar *>(FUnits.data())), out);
        if (error != U_BUFFER_OVERFLOW_ERROR)
            break;
    }
    if (flush && FHeldSurrogate) {
        // A lead surrogate that nothing follows: not a character.
        NoteUnmapped(FUnmapped, FConsumed + size);
        FHeldSurrogate = 0;
    }
}

void TUtf8Conversion::AppendUnits(const char16_t *units, std::size_t count, TByteBuffer &out)
{
    if (count == 0)
        return;
    std::u16string joined;
    const char16_t *from = units;
    std::size_t length = count;
    // A pair of surrogates split between two runs of units is joined.
    if (FHeldSurrogate) {
        joined.assign(1, FHeldSurrogate);
        joined.append(units, count);
        FHeldSurrogate = 0;
        from = joined.data();
        length = joined.size();
    }
    if (U16_IS_LEAD(from[length - 1])) {
        FHeldSurrogate = from[length - 1];
        --length;
    }
    char *const write = reinterpret_cast<char *>(out.Room(length * 3));
    UErrorCode error = U_ZERO_ERROR;
    int32_t written = 0;
    u_strToUTF8(write, int32_t(length * 3), &written, reinterpret_cast<const UChar *>(from), int32_t(length),
                &error);
    out.Extend(U_SUCCESS(error) ? std::size_t(written) : 0);
}

TConvertedText ConvertText(const TDocumentSpans &spans, const std::string &encoding, TByteOrderMark mark)
{
    TUtf8Conversion conversion(encoding);
    conversion.SetByteOrderMark(mark);
    TConvertedText converted;
    // Room for text that grows by half at once: growing the buffer later
    // moves it.
    const std::size_t size = TotalSize(spans);
    converted.Result.Reserve(size + size / 2 + kRoomStep);
    conversion.Convert(spans[0].Data, spans[0].Size, spans[1].Size == 0, converted.Result);
    if (spans[1].Size > 0)
        conversion.Convert(spans[1].Data, spans[1].Size, true, converted.Result);
    converted.Unmapped = conversion.UnmappedCount();
    converted.UnmappedOffsets = conversion.UnmappedOffsets();
    converted.Encoding = conversion.Encoding();
    converted.MarkChange = conversion.ByteOrderMarkChange();
    return converted;
}

bool ConversionBeginsWithMark(const TDocumentSpans &spans, const std::string &encoding)
{
    // Whether removing it would change anything: the first character of any
    // encoding comes from fewer bytes than these.
    constexpr std::size_t kFirstBytes = 16;
    TUtf8Conversion conversion(encoding);
    conversion.SetByteOrderMark(TByteOrderMark::Remove);
    TByteBuffer out;
    const std::size_t size = TotalSize(spans);
    const std::size_t end = std::min(size, kFirstBytes);
    for (const TSpanPart &part : PartsOf(spans, 0, end))
        conversion.Convert(part.Data, part.Size, part.Offset + part.Size == size, out);
    return conversion.ByteOrderMarkChange() == TByteOrderMark::Remove;
}

std::vector<std::string> EncodedCharacters(const std::vector<std::string> &characters, const std::string &encoding)
{
    UErrorCode error = U_ZERO_ERROR;
    UConverter *converter = ucnv_open(encoding.c_str(), &error);
    if (U_FAILURE(error) || !converter)
        throw std::invalid_argument("unknown encoding \"" + encoding + "\"");
    // A character the encoding lacks is no substitute's bytes.
    ucnv_setFromUCallBack(converter, UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &error);
    ucnv_setToUCallBack(converter, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &error);
    std::vector<std::string> encoded(characters.size());
    for (std::size_t i = 0; i < characters.size(); ++i) {
        UChar units[8];
        int32_t length = 0;
        error = U_ZERO_ERROR;
        u_strFromUTF8(units, 8, &length, characters[i].data(), int32_t(characters[i].size()), &error);
        if (U_FAILURE(error))
            continue;
        char bytes[32];
        ucnv_resetFromUnicode(converter);
        const int32_t count = ucnv_fromUChars(converter, bytes, sizeof bytes, units, length, &error);
        UChar back[8];
        ucnv_resetToUnicode(converter);
        const int32_t backLength = U_SUCCESS(error) ? ucnv_toUChars(converter, back, 8, bytes, count, &error) : 0;
        if (U_SUCCESS(error) && backLength == length && std::equal(units, units + length, back))
            encoded[i].assign(bytes, std::size_t(count));
    }
    ucnv_close(converter);
    return encoded;
}
