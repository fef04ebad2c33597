#include "utf8conversion.h"

#include <unicode/ucnv.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>

#include <algorithm>
#include <bit>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr std::size_t kUnitBuffer = std::size_t(64) << 10;
// The most UTF-8 bytes one byte of a single-byte encoding becomes: a
// character of the Basic Multilingual Plane.
constexpr std::size_t kLongestCharacter = 3;

// ICU calls this for bytes it cannot convert: they are counted with their
// offset and left out, so that the conversion goes on to find the others.
void RecordUnmapped(const void *context, UConverterToUnicodeArgs *args, const char *, int32_t length,
                    UConverterCallbackReason reason, UErrorCode *error)
{
    if (reason > UCNV_IRREGULAR)
        return; // reset, close, clone
    auto *unmapped = static_cast<TUtf8Conversion::TUnmapped *>(const_cast<void *>(context));
    const std::int64_t inPiece = std::int64_t(args->source - unmapped->PieceStart) - length;
    const std::uint64_t offset = std::uint64_t(std::max<std::int64_t>(0, std::int64_t(unmapped->PieceOffset) + inPiece));
    ++unmapped->Count;
    if (unmapped->Offsets.size() < TUtf8Conversion::kOffsetsKept)
        unmapped->Offsets.push_back(offset);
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

// Copies the run of ASCII bytes from at (before end) to write, which has
// room for sixteen bytes more than the run, and returns where it ends.
std::size_t CopyAsciiRun(const std::uint8_t *data, std::size_t at, std::size_t end, char *write)
{
    const std::size_t start = at;
#if defined(__SSE2__)
    for (; at + 16 <= end; at += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(data + at));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(write + (at - start)), bytes);
        if (const int high = _mm_movemask_epi8(bytes))
            return at + std::size_t(std::countr_zero(unsigned(high)));
    }
#endif
    for (; at < end && data[at] < 0x80; ++at)
        write[at - start] = char(data[at]);
    return at;
}

// The number of bytes from 0x80 up in [from, end).
std::size_t CountHighBytes(const std::uint8_t *data, std::size_t from, std::size_t end)
{
    std::size_t count = 0;
    for (; from + 8 <= end; from += 8) {
        std::uint64_t word;
        std::memcpy(&word, data + from, 8);
        count += std::size_t(std::popcount(word & 0x8080808080808080u));
    }
    for (; from < end; ++from)
        count += data[from] >> 7;
    return count;
}

} // namespace

TUtf8Conversion::TUtf8Conversion(const std::string &encoding)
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
        if (text.size() > kLongestCharacter)
            FAsciiSame = false; // not the fast path's bound: the byte loop serves
        FPackedLength[std::size_t(value)] = std::uint8_t(std::min(text.size(), std::size_t(4)));
        std::memcpy(&FPacked[std::size_t(value)], text.data(), FPackedLength[std::size_t(value)]);

    }
    ucnv_close(single);
}

TUtf8Conversion::~TUtf8Conversion()
{
    ucnv_close(FConverter);
}

void TUtf8Conversion::NoteUnmapped(std::uint64_t offset)
{
    ++FUnmapped.Count;
    if (FUnmapped.Offsets.size() < kOffsetsKept)
        FUnmapped.Offsets.push_back(offset);
}

void TUtf8Conversion::Convert(const std::uint8_t *data, std::size_t size, bool last, std::string &out)
{
    if (FByteTable)
        ConvertBytes(data, size, out);
    else
        ConvertUnits(data, size, last, out);
    FConsumed += size;
}

void TUtf8Conversion::ConvertBytes(const std::uint8_t *data, std::size_t size, std::string &out)
{
    if (!FAsciiSame) {
        for (std::size_t at = 0; at < size; ++at) {
            const std::string &text = FTable[data[at]];
            if (text.empty())
                NoteUnmapped(FConsumed + at);
            out += text;
        }
        return;
    }
    // Runs of ASCII are copied whole, sixteen bytes at a time; the result
    // is written in slices that stay in the processor's cache, with room
    // for the last sixteen bytes written whole.
    constexpr std::size_t kSlice = std::size_t(64) << 10;
    for (std::size_t from = 0; from < size; from += kSlice) {
        const std::size_t end = std::min(size, from + kSlice);
        const std::size_t others = CountHighBytes(data, from, end);
        const std::size_t base = out.size();
        out.resize(base + (end - from) + others * (kLongestCharacter - 1) + 16);
        char *write = out.data() + base;
        std::size_t at = from;
        while (at < end) {
            const std::size_t stop = CopyAsciiRun(data, at, end, write);
            write += stop - at;
            if (stop == end)
                break;
            // Four bytes written, as many kept as the character has.
            const std::uint8_t value = data[stop];
            std::memcpy(write, &FPacked[value], 4);
            write += FPackedLength[value];
            if (FPackedLength[value] == 0)
                NoteUnmapped(FConsumed + stop);
            at = stop + 1;
        }
        out.resize(std::size_t(write - out.data()));
    }
}

void TUtf8Conversion::ConvertUnits(const std::uint8_t *data, std::size_t size, bool flush, std::string &out)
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
        NoteUnmapped(FConsumed + size);
        FHeldSurrogate = 0;
    }
}

void TUtf8Conversion::AppendUnits(const char16_t *units, std::size_t count, std::string &out)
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
    const std::size_t before = out.size();
    out.resize(before + length * 3);
    UErrorCode error = U_ZERO_ERROR;
    int32_t written = 0;
    u_strToUTF8(out.data() + before, int32_t(length * 3), &written, reinterpret_cast<const UChar *>(from),
                int32_t(length), &error);
    out.resize(before + (U_SUCCESS(error) ? std::size_t(written) : 0));
}
