// The scans move through the document in three ways:
// - over unmarked ASCII, the byte-class scan skips to the next candidate
//   byte (a marked ASCII byte or any byte above 127);
// - over a stretch with no stopper byte (marked ASCII, lead bytes other than
//   clean two-byte leads), only the pairing of lead and continuation bytes
//   can be wrong, and CleanPrefix checks it 64 bytes at a time;
// - everything else is decoded unit by unit.
// A stretch is at most StretchLimit bytes, so that its two passes (finding
// the stopper, checking the pairing) read memory that is still in cache.
#include "utf8scan.h"

#include "chunkedsearch.h"
#include "lookalikes.h"
#include "mojibake.h"
#include "utf8blockmasks.h"
#include "utf8context.h"
#include "utf8widemasks.h"
#include "utf8sequence.h"

#include <algorithm>
#include <bit>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#define SORVANE_UTF8_X86 1
#include <immintrin.h>
#endif

namespace {

constexpr std::size_t StretchLimit = 64 * 1024;

// Where the piece holding pos (below the size) begins and ends, and its
// bytes from pos on.
std::size_t PieceStart(const TDocumentSpans &spans, std::size_t pos)
{
    return pos < spans[0].Size ? 0 : spans[0].Size;
}

std::size_t PieceEnd(const TDocumentSpans &spans, std::size_t pos)
{
    return pos < spans[0].Size ? spans[0].Size : TotalSize(spans);
}

const std::uint8_t *PieceBytes(const TDocumentSpans &spans, std::size_t pos)
{
    return pos < spans[0].Size ? spans[0].Data + pos : spans[1].Data + (pos - spans[0].Size);
}

// Length of the leading bytes of data[0..size) made of whole units that are
// unmarked ASCII or two-byte characters, given that the bytes hold no
// stopper: every byte from C0 up is then a clean two-byte lead, and a lead
// must be followed by exactly one continuation byte. The result ends at a
// unit boundary; a lead in the last byte is left for the caller.
//
// It also ends before a run of non-ASCII bytes in a word (a run of
// non-ASCII bytes and ASCII letters) that holds an ASCII letter, when the
// run holds a character from U+0340 up (lead CD..DF): the letters of such a
// run may be look-alikes in a Latin word and must be decoded. Accented
// Latin letters (below U+0340) never are. letterBefore tells whether the
// word that reaches data[0] holds one before it.
//
// With mojibake marked, it also ends before two non-ASCII characters in a
// row that may begin a run (MayBeginMojibakePair).
// The character of the two-byte sequence at bytes[0].
inline char32_t TwoByteCodePoint(const std::uint8_t *bytes)
{
    return char32_t(bytes[0] & 0x1F) << 6 | (bytes[1] & 0x3F);
}

// Whether a byte of a stretch is the lead of a character from U+0340 up,
// which may imitate a Latin letter (the stretch's leads are two-byte ones).
inline bool MayLookAlikeLead(std::uint8_t byte)
{
    return byte >= 0xCD;
}

// Whether the run of non-ASCII bytes from data[from] on (up to size) holds
// such a lead.
bool RunMayLookAlike(const std::uint8_t *data, std::size_t from, std::size_t size)
{
    for (; from < size && data[from] >= 0x80; ++from)
        if (MayLookAlikeLead(data[from]))
            return true;
    return false;
}

std::size_t CleanPrefixScalar(const std::uint8_t *data, std::size_t size, std::size_t k, bool letterBefore,
                              bool mojibake)
{
    std::size_t wordStart = k;
    while (wordStart > 0 && (data[wordStart - 1] >= 0x80 || IsAsciiLetter(data[wordStart - 1])))
        --wordStart;
    bool wordHasLetter = letterBefore && wordStart == 0;
    for (std::size_t i = wordStart; i < k; ++i)
        wordHasLetter = wordHasLetter || data[i] < 0x80;
    std::size_t runStart = k;
    while (runStart > 0 && data[runStart - 1] >= 0x80)
        --runStart;
    bool runLooks = false;
    for (std::size_t i = runStart; i < k; ++i)
        runLooks = runLooks || MayLookAlikeLead(data[i]);
    // Starting inside a run of non-ASCII characters that follows a letter
    // of its word, the run is judged as the loop judges it at its start.
    if (runStart < k && wordHasLetter && RunMayLookAlike(data, runStart, size))
        return runStart;
    while (k < size) {
        const std::uint8_t b = data[k];
        if (b < 0x80) {
            const bool letter = IsAsciiLetter(b);
            if (letter && runStart < k && runLooks)
                return runStart;
            ++k;
            runStart = k;
            runLooks = false;
            wordHasLetter = letter;
        } else if (k == runStart && wordHasLetter && RunMayLookAlike(data, k, size)) {
            return k;
        } else if (b >= 0xC0 && k + 1 < size && IsUtf8Continuation(data[k + 1])) {
            if (mojibake && k >= 2 && IsUtf8Continuation(data[k - 1])
                && MayBeginMojibakePair(TwoByteCodePoint(data + k - 2), TwoByteCodePoint(data + k)))
                return k - 2;
            runLooks = runLooks || MayLookAlikeLead(b);
            k += 2;
        } else {
            break;
        }
    }
    return k;
}

#ifdef SORVANE_UTF8_X86

bool HasAvx2()
{
    static const bool avx2 = [] {
        __builtin_cpu_init();
        return bool(__builtin_cpu_supports("avx2"));
    }();
    return avx2;
}

// Per 32-byte block: bit i of `continuation` is set for a byte 80..BF, of
// `lead` for a byte from C0 up; the block pairs correctly when every
// continuation bit is the bit after a lead bit (the lead of bit 0 being the
// last byte of the block before).
__attribute__((target("avx2"))) inline std::uint64_t HighMask64(const std::uint8_t *p)
{
    const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p));
    const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p + 32));
    return std::uint32_t(_mm256_movemask_epi8(a)) | std::uint64_t(std::uint32_t(_mm256_movemask_epi8(b))) << 32;
}

__attribute__((target("avx2"))) inline std::uint64_t ContinuationMask64(const std::uint8_t *p)
{
    // Signed, 80..BF are the values below C0.
    const __m256i belowC0 = _mm256_set1_epi8(char(0xC0));
    const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p));
    const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p + 32));
    return std::uint32_t(_mm256_movemask_epi8(_mm256_cmpgt_epi8(belowC0, a)))
           | std::uint64_t(std::uint32_t(_mm256_movemask_epi8(_mm256_cmpgt_epi8(belowC0, b)))) << 32;
}

// Per 64-byte block: bit i of `continuation` is set for a byte 80..BF, of
// `lead` for a byte from C0 up; the block pairs correctly when every
// continuation bit is the bit after a lead bit (the lead of bit 0 being the
// last byte of the block before).
// Bit i set for an ASCII letter.
__attribute__((target("avx2"))) inline std::uint64_t LetterMask64(const std::uint8_t *p)
{
    const __m256i lowerCase = _mm256_set1_epi8(0x20);
    const __m256i beforeA = _mm256_set1_epi8('a' - 1);
    const __m256i afterZ = _mm256_set1_epi8('z' + 1);
    std::uint64_t mask = 0;
    for (int half = 0; half < 2; ++half) {
        const __m256i lowered =
            _mm256_or_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(p + 32 * half)), lowerCase);
        const __m256i letter =
            _mm256_and_si256(_mm256_cmpgt_epi8(lowered, beforeA), _mm256_cmpgt_epi8(afterZ, lowered));
        mask |= std::uint64_t(std::uint32_t(_mm256_movemask_epi8(letter))) << (32 * half);
    }
    return mask;
}

// Bit i set for the lead byte of a two-byte character that some code page
// may read back as a continuation byte of mojibake: any lead but D0 and D1,
// whose Cyrillic letters are such only for U+0400..U+040F (D0 80..8F) and
// U+0450..U+045F (D1 90..9F). after is the byte after the block, or -1
// when there is none (bit 63 is then set whenever its lead allows).
__attribute__((target("avx2"))) inline std::uint64_t MojibakeSecondLeads64(const std::uint8_t *p, std::uint64_t lead,
                                                                          int after)
{
    std::uint64_t d0 = 0, d1 = 0, below90 = 0, below_a0 = 0;
    for (int half = 0; half < 2; ++half) {
        const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p + 32 * half));
        const int shift = 32 * half;
        d0 |= std::uint64_t(std::uint32_t(_mm256_movemask_epi8(_mm256_cmpeq_epi8(bytes, _mm256_set1_epi8(char(0xD0))))))
              << shift;
        d1 |= std::uint64_t(std::uint32_t(_mm256_movemask_epi8(_mm256_cmpeq_epi8(bytes, _mm256_set1_epi8(char(0xD1))))))
              << shift;
        // Signed, 80..8F are the values below 90, 80..9F those below A0.
        below90 |= std::uint64_t(std::uint32_t(
                       _mm256_movemask_epi8(_mm256_cmpgt_epi8(_mm256_set1_epi8(char(0x90)), bytes))))
                   << shift;
        below_a0 |= std::uint64_t(std::uint32_t(
                        _mm256_movemask_epi8(_mm256_cmpgt_epi8(_mm256_set1_epi8(char(0xA0)), bytes))))
                    << shift;
    }
    const std::uint64_t last = std::uint64_t(1) << 63;
    const std::uint64_t nextBelow90 = (below90 >> 1) | (after < 0 || (after >= 0x80 && after < 0x90) ? last : 0);
    const std::uint64_t next90To9F =
        ((below_a0 & ~below90) >> 1) | (after < 0 || (after >= 0x90 && after < 0xA0) ? last : 0);
    return (lead & ~d0 & ~d1) | (d0 & nextBelow90) | (d1 & next90To9F);
}

// Bit i set for a byte above `value` (from 80 up), given the bits of the
// bytes from 80 up (high).
__attribute__((target("avx2"))) inline std::uint64_t Above64(const std::uint8_t *p, std::uint8_t value,
                                                             std::uint64_t high)
{
    // Signed, the bytes above value are the negative ones above it (and
    // ASCII, which high leaves out).
    const __m256i limit = _mm256_set1_epi8(char(value));
    const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p));
    const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p + 32));
    const std::uint64_t above = std::uint32_t(_mm256_movemask_epi8(_mm256_cmpgt_epi8(a, limit)))
                                | std::uint64_t(std::uint32_t(_mm256_movemask_epi8(_mm256_cmpgt_epi8(b, limit)))) << 32;
    return above & high;
}

__attribute__((target("avx2"))) std::size_t CleanPrefixAvx2(const std::uint8_t *data, std::size_t size,
                                                             bool letterBefore, bool mojibake)
{
    std::uint64_t carry = 0;
    // Whether the word that reaches the chunk's start holds an ASCII letter,
    // and whether it holds a character that may imitate one.
    bool letterInWord = letterBefore, lookInWord = false;
    std::size_t k = 0;
    while (k + 64 <= size) {
        const std::uint64_t high = HighMask64(data + k);
        const std::uint64_t continuation = ContinuationMask64(data + k);
        const std::uint64_t lead = high & ~continuation;
        if (continuation != ((lead << 1) | carry))
            return k - carry;
        const std::uint64_t letter = LetterMask64(data + k);
        const std::uint64_t word = high | letter;
        const std::uint64_t looks = Above64(data + k, 0xCC, high);
        const bool wordGoesOn = word & 1;
        // A character that may imitate a Latin letter in a word that may
        // hold one, or two non-ASCII characters in a row whose second may be
        // read back as a continuation byte: the scalar loop reads the
        // chunk's words whole (up to the first byte after it in no word).
        bool closer = (looks && (letter || (letterInWord && wordGoesOn))) || (lookInWord && wordGoesOn && letter);
        if (!closer && mojibake) {
            const std::uint64_t afterNonAscii =
                lead & ((continuation << 1) | std::uint64_t(k > 0 && IsUtf8Continuation(data[k - 1])));
            closer = afterNonAscii
                     && (afterNonAscii & MojibakeSecondLeads64(data + k, lead, k + 64 < size ? data[k + 64] : -1));
        }
        if (closer) {
            std::size_t bound = k + 64;
            while (bound < size && (data[bound] >= 0x80 || IsAsciiLetter(data[bound])))
                ++bound;
            const std::size_t clean = CleanPrefixScalar(data, bound, k - carry, letterBefore, mojibake);
            if (clean < bound || bound == size)
                return clean;
            // data[bound] is ASCII and in no word.
            k = bound;
            carry = 0;
            letterInWord = lookInWord = false;
            continue;
        }
        const std::uint64_t notWord = ~word;
        if (notWord == 0) {
            letterInWord = letterInWord || letter;
            lookInWord = lookInWord || looks;
        } else {
            const std::uint64_t lastWord = ~std::uint64_t(0) << 1 << (63 - std::countl_zero(notWord));
            letterInWord = letter & lastWord;
            lookInWord = looks & lastWord;
        }
        carry = lead >> 63;
        k += 64;
    }
    return CleanPrefixScalar(data, size, k - carry, letterBefore, mojibake);
}

#endif

std::size_t CleanPrefix(const std::uint8_t *data, std::size_t size, bool letterBefore, bool mojibake)
{
#ifdef SORVANE_UTF8_X86
    if (HasAvx2())
        return CleanPrefixAvx2(data, size, letterBefore, mojibake);
#endif
    return CleanPrefixScalar(data, size, 0, letterBefore, mojibake);
}

// Whether the word (a run of non-ASCII bytes and ASCII letters) that
// reaches pos from before, or goes on from pos, holds an ASCII letter; a
// word reaching further than 256 bytes is taken to hold one.
bool InWord(std::uint8_t byte)
{
    return byte >= 0x80 || IsAsciiLetter(byte);
}

bool WordMayHoldLetterBefore(const TDocumentSpans &spans, std::size_t pos)
{
    const std::size_t low = pos > 256 ? pos - 256 : 0;
    for (; pos > low; --pos) {
        const std::uint8_t byte = ByteAt(spans, pos - 1);
        if (byte < 0x80)
            return IsAsciiLetter(byte);
    }
    return low > 0;
}

bool WordMayHoldLetterFrom(const TDocumentSpans &spans, std::size_t pos)
{
    const std::size_t size = TotalSize(spans);
    const std::size_t high = std::min(size, pos + 256);
    // Within the piece in place, the rest byte by byte.
    const std::size_t inPiece = std::min(high, PieceEnd(spans, pos));
    const std::uint8_t *bytes = PieceBytes(spans, pos);
    std::size_t i = 0;
    // Eight bytes at a time up to the first ASCII one (the first byte in
    // memory is the lowest of the word).
    for (; std::endian::native == std::endian::little && i + 8 <= inPiece - pos; i += 8) {
        std::uint64_t eight;
        std::memcpy(&eight, bytes + i, 8);
        const std::uint64_t ascii = ~eight & 0x8080808080808080u;
        if (ascii) {
            const std::uint8_t byte = bytes[i + std::size_t(std::countr_zero(ascii)) / 8];
            return IsAsciiLetter(byte);
        }
    }
    for (; i < inPiece - pos; ++i)
        if (bytes[i] < 0x80)
            return IsAsciiLetter(bytes[i]);
    for (pos = inPiece; pos < high; ++pos) {
        const std::uint8_t byte = ByteAt(spans, pos);
        if (byte < 0x80)
            return IsAsciiLetter(byte);
    }
    return high < size;
}

// Whether the character that ends at pos and the one that begins there may
// begin a run of mojibake.
bool MojibakePairAt(const TDocumentSpans &spans, std::size_t pos)
{
    if (pos == 0 || pos >= TotalSize(spans) || !IsUtf8Continuation(ByteAt(spans, pos - 1))
        || ByteAt(spans, pos) < 0xC0)
        return false;
    const TUtf8Char first = Utf8CharBefore(spans, pos);
    const TUtf8Char second = Utf8CharAt(spans, pos);
    return first.Ok && second.Ok && MayBeginMojibakePair(first.C, second.C);
}

// The clean prefix of the spans from p up to end (within one piece): it
// also ends before the non-ASCII bytes of a word that holds an ASCII letter
// before p or after end, and with mojibake marked before a character that
// may begin a run with the one after end.
std::size_t CleanStretch(const TDocumentSpans &spans, std::size_t p, std::size_t end, const TUtf8Marker &marker)
{
    std::size_t clean =
        CleanPrefix(PieceBytes(spans, p), end - p, WordMayHoldLetterBefore(spans, p), marker.MarksMojibake());
    // A run at the end that may hold a look-alike, in a word that goes on
    // with a letter after the end, is decoded.
    if (clean > 0 && ByteAt(spans, p + clean - 1) >= 0x80) {
        std::size_t runStart = clean;
        bool looks = false;
        for (; runStart > 0 && ByteAt(spans, p + runStart - 1) >= 0x80; --runStart)
            looks = looks || MayLookAlikeLead(ByteAt(spans, p + runStart - 1));
        if (looks && WordMayHoldLetterFrom(spans, p + clean))
            clean = runStart;
    }
    if (clean > 0 && marker.MarksMojibake() && MojibakePairAt(spans, p + clean))
        clean = Utf8CharBefore(spans, p + clean).Start - p;
    return clean;
}

// The first unit start at or after pos.
std::size_t UnitStartFrom(const TDocumentSpans &spans, std::size_t pos, const TUtf8Marker &marker)
{
    if (pos >= TotalSize(spans))
        return pos;
    const std::size_t start = Utf8UnitStart(spans, pos);
    return start == pos ? pos : start + DecodeUtf8UnitAt(spans, start, marker).Length;
}

// The first unit start at or after pos (below the size).
std::size_t NextUnitStart(const TDocumentSpans &spans, std::size_t pos)
{
    const std::size_t start = Utf8UnitStart(spans, pos);
    return start == pos ? pos : Utf8CharAt(spans, start).End;
}

// The character of up to `available` bytes at bytes[0], read quickly when
// it is a two-byte one; -1 when invalid.
inline std::int32_t NextCodePoint(const std::uint8_t *bytes, std::size_t available)
{
    if (available >= 2 && bytes[0] >= 0xC2 && bytes[0] < 0xE0 && IsUtf8Continuation(bytes[1]))
        return std::int32_t(TwoByteCodePoint(bytes));
    const TUtf8Sequence sequence = DecodeUtf8Sequence(bytes, available);
    return sequence.Invalid == TInvalidUtf8::None ? std::int32_t(sequence.CodePoint) : -1;
}

// Whether the word (a run of non-ASCII bytes and ASCII letters, as
// CleanPrefix reads words) around a position may hold an ASCII letter: a
// look-alike lies only in such a word. The last word looked at is kept, so
// that each is read once however many letters it has; a word reaching
// further than WordReach bytes on either side is taken to hold one.
class TLatinWords {
public:
    bool MayHoldLetter(const TDocumentSpans &spans, std::size_t pos)
    {
        if (pos >= FFrom && pos < FTo)
            return FLetter;
        constexpr std::size_t WordReach = 256;
        const auto inWord = [](std::uint8_t byte) { return byte >= 0x80 || IsAsciiLetter(byte); };
        const std::size_t size = TotalSize(spans);
        const std::size_t low = pos > WordReach ? pos - WordReach : 0;
        const std::size_t high = std::min(size, pos + WordReach);
        bool letter = false;
        std::size_t from = pos;
        for (; from > low && inWord(ByteAt(spans, from - 1)); --from)
            letter = letter || ByteAt(spans, from - 1) < 0x80;
        std::size_t to = pos;
        for (; to < high && inWord(ByteAt(spans, to)); ++to)
            letter = letter || ByteAt(spans, to) < 0x80;
        FFrom = from;
        FTo = to;
        FLetter = letter || (from == low && low > 0) || (to == high && high < size);
        return FLetter;
    }

private:
    std::size_t FFrom = 1, FTo = 0;
    bool FLetter = false;
};

// The valid character that ends at pos, or -1; read in place when its
// piece holds the four bytes before pos, as Utf8CharBefore reads it.
std::int32_t CodePointBefore(const TDocumentSpans &spans, std::size_t pos)
{
    if (pos < PieceStart(spans, pos) + 4 || pos >= TotalSize(spans)) {
        const TUtf8Char c = Utf8CharBefore(spans, pos);
        return c.Ok ? std::int32_t(c.C) : -1;
    }
    const std::uint8_t *end = PieceBytes(spans, pos);
    for (std::size_t back = 1; back <= 4; ++back) {
        if (IsUtf8Continuation(end[-std::ptrdiff_t(back)]))
            continue;
        const TUtf8Sequence sequence = DecodeUtf8Sequence(end - back, back);
        return sequence.Invalid == TInvalidUtf8::None && sequence.Length == back ? std::int32_t(sequence.CodePoint)
                                                                                  : -1;
    }
    return -1;
}

// The valid character that starts at pos, or -1 (also past the end); read
// in place when its piece holds four bytes from pos.
std::int32_t CodePointAt(const TDocumentSpans &spans, std::size_t pos)
{
    if (pos >= TotalSize(spans))
        return -1;
    if (pos + 4 > PieceEnd(spans, pos)) {
        const TUtf8Char c = Utf8CharAt(spans, pos);
        return c.Ok ? std::int32_t(c.C) : -1;
    }
    return NextCodePoint(PieceBytes(spans, pos), 4);
}

// A character of a block of the block scan, whose masks tell its
// neighbours in most cases.
struct TBlockPlace {
    const std::uint8_t *Block;
    std::uint64_t Valid; // the block's valid characters of two to four bytes
    std::size_t Size;
    unsigned Bit;        // where the character starts in the block
};

// The character that ends where the one at place starts, and the one that
// starts where it ends (-1 when invalid), when the block tells; else -2.
std::int32_t BlockCodePointBefore(const TBlockPlace &place)
{
    return BlockCharBefore(place.Block, place.Valid, place.Bit);
}

std::int32_t BlockCodePointAfter(const TBlockPlace &place)
{
    const std::size_t next = place.Bit + Utf8ValidLength(place.Block[place.Bit]);
    if (next >= place.Size)
        return -2;
    const std::uint8_t first = place.Block[next];
    if (first < 0x80)
        return first;
    return (place.Valid >> next) & 1 ? std::int32_t(ValidUtf8CodePoint(place.Block + next)) : -2;
}

// Whether the valid character at pos, whose properties alone do not mark
// it and which imitates no Latin letter, is surely unmarked; otherwise the
// decoder judges it with its neighbours. The character lies in a block of
// the block scan, so its bytes are in one piece.
// latinWord false tells that the character's word holds no ASCII letter.
bool SurelyUnmarked(const TDocumentSpans &spans, std::size_t pos, const TUtf8Marker &marker, TLatinWords &words,
                    bool latinWord, const TBlockPlace &place)
{
    const std::uint8_t *bytes = PieceBytes(spans, pos);
    const char32_t c = ValidUtf8CodePoint(bytes);
    if (marker.QuicklyUnmarked(c))
        return true;
    // A character followed by another non-ASCII one may begin a run of
    // mojibake; few characters can.
    if (marker.MayBeginMojibake(c)) {
        const std::size_t length = Utf8ValidLength(bytes[0]);
        const std::size_t end = PieceEnd(spans, pos);
        // A next character that the piece's end may cut is read across it.
        if (pos + length + 4 > end) {
            if (MojibakePairAt(spans, pos + length))
                return false;
        } else if (bytes[length] >= 0xC0) {
            const std::int32_t second = NextCodePoint(bytes + length, end - pos - length);
            if (second >= 0 && marker.MayContinueMojibake(char32_t(second))
                && MayBeginMojibakePair(c, char32_t(second)))
                return false;
        }
    }
    if (!marker.IsMarked(c, false))
        return !latinWord || c < 0x370 || !marker.MayLookAlike(c) || !words.MayHoldLetter(spans, pos)
               || LookAlikeTarget(c) == 0;
    // The joiners and selectors of emoji sequences, told by their
    // neighbours alone; the decoder judges the other cases.
    if (marker.Rules().MarkAllNonAscii() || !IsContextualCodePoint(c))
        return false;
    std::int32_t before = BlockCodePointBefore(place);
    if (before == -2)
        before = CodePointBefore(spans, pos);
    std::int32_t after = BlockCodePointAfter(place);
    if (after == -2)
        after = CodePointAt(spans, pos + Utf8ValidLength(bytes[0]));
    return before >= 0 && LegitimateBetween(char32_t(before), c, after >= 0 ? char32_t(after) : 0);
}

// Whether a character of the block at p (of `size` bytes, 32 or 64) that
// the masks give to look at in a word with an ASCII letter
// (LookInLatinWords) may lie in such a word, where alone it may imitate one.
// Blocks taken one after the other pass on whether the word reaching the
// next holds a letter.
class TLatinWordBlocks {
public:
    bool MayHoldLetter(const TDocumentSpans &spans, std::size_t p, std::size_t size, const TUtf8BlockMasks &masks)
    {
        const std::uint64_t all = size == 64 ? ~std::uint64_t(0) : (std::uint64_t(1) << size) - 1;
        const std::uint64_t nonAscii = masks.NonAscii, letters = masks.AsciiLetters, looks = masks.LookInLatinWords;
        const std::uint64_t word = nonAscii | letters;
        // The words that reach the block's first and last bytes.
        std::uint64_t first = all, last = all;
        if (word != all) {
            first = (word ^ (word + 1)) >> 1;
            const int ones = std::countl_one(word << (64 - size));
            last = ones ? (all << (size - std::size_t(ones))) & all : 0;
        }
        // Whether the word before the block holds a letter is asked only
        // for a character to look at in its part here, or to pass it on
        // through a block that is one word.
        bool letterBefore = false;
        if (((first & looks) || last == all) && p > 0 && InWord(ByteAt(spans, p - 1)))
            letterBefore = p == FCarryAt ? FCarryLetter : WordMayHoldLetterBefore(spans, p);
        const bool letterIn = (last & letters) || (last == all && letterBefore);
        FCarryAt = p + size;
        FCarryLetter = letterIn;
        if (!looks)
            return false;
        // A word holding both has a letter beside a non-ASCII byte.
        if ((((letters << 1) & nonAscii) | ((nonAscii << 1) & letters)) != 0 || (letterBefore && (first & looks)))
            return true;
        return (last & looks) && !letterIn && p + size < TotalSize(spans) && InWord(ByteAt(spans, p + size))
               && WordMayHoldLetterFrom(spans, p + size);
    }

private:
    std::size_t FCarryAt = SIZE_MAX;
    bool FCarryLetter = false;
};

// Text that needs decoding is looked at 64 bytes at a time (32 with AVX2
// alone) where the processor allows: the block masks give the marked ASCII
// bytes and the invalid units at once (counted without decoding when only
// their number is asked for), and the valid characters, of which only those
// that may be marked are decoded; with AVX-512 the row tables tell which
// those are. After a block with many marked units the next block is taken
// at once (data dense with them, such as binary files).
class TBlockScan {
public:
    static constexpr unsigned DenseCount = 8;

    explicit TBlockScan(const TUtf8Marker &marker)
        : FWide(Utf8WideMasksAvailable()), FOk(FWide || Utf8BlockMasksAvailable()), FSize(FWide ? 64 : 32),
          FNibbles(AsciiNibblesOf(marker.CandidateBytes())), FRows(marker.RowTables()),
          FInvalidMarked(marker.Rules().Classes.Has(TMarkClass::Invalid))
    {
    }

    std::size_t Size() const { return FSize; }

    // Whether the block at p can be read: three bytes before it and after
    // it lie in its piece.
    bool Fits(const TDocumentSpans &spans, std::size_t p) const
    {
        return FOk && p >= PieceStart(spans, p) + 3 && p + FSize + 3 <= PieceEnd(spans, p);
    }

    // The masks of the block at p, less the units from `to` on.
    TUtf8BlockMasks Masks(const TDocumentSpans &spans, std::size_t p, std::size_t to) const
    {
        const std::uint8_t *bytes = PieceBytes(spans, p);
        TUtf8BlockMasks masks;
        if (FWide) {
            Utf8WideMasks(bytes, FNibbles, FRows, p == FNextBlock ? FTakenAfter : -1, masks);
            FNextBlock = p + 64;
            FTakenAfter = masks.TakenAfter;
        } else {
            masks = Utf8BlockMasks(bytes, FNibbles);
        }
        const std::uint64_t keep = to - p >= 64 ? ~std::uint64_t(0) : (std::uint64_t(1) << (to - p)) - 1;
        masks.MarkedAscii &= keep;
        masks.Invalid &= FInvalidMarked ? keep : 0;
        masks.Valid &= keep;
        masks.Look &= keep;
        masks.LookInLatinWords &= keep;
        return masks;
    }

private:
    bool FWide;
    bool FOk;
    std::size_t FSize;
    TAsciiNibbles FNibbles;
    const TUtf8RowTables &FRows;
    bool FInvalidMarked;
    // Where the block after the last one starts, and how many of its bytes
    // the last one's last character takes.
    mutable std::size_t FNextBlock = SIZE_MAX;
    mutable int FTakenAfter = -1;
};

// Calls visit(unit) for each marked unit starting in [from, to) until it
// returns false; returns the number of units found. A counting scan
// (Counting true) calls visit for no unit.
template <bool Counting = false, class Visit>
std::size_t ScanForward(const TDocumentSpans &spans, std::size_t from, std::size_t to, const TUtf8Marker &marker,
                        TUtf8Context context, Visit &&visit)
{
    to = std::min(to, TotalSize(spans));
    std::size_t visited = 0;
    std::size_t p = UnitStartFrom(spans, from, marker);
    TBlockScan blocks(marker);
    TLatinWords words;
    TLatinWordBlocks latinBlocks;
    // The stopper found last, and where its search began: text with a few
    // letters outside ASCII comes back here after each of them, and the
    // bytes up to the stopper are not searched again.
    std::size_t searchedFrom = SIZE_MAX, stopperAt = 0;
    while (p < to) {
        const std::uint8_t b = ByteAt(spans, p);
        if (!marker.CandidateBytes().Contains(std::uint8_t(b))) {
            const std::ptrdiff_t candidate = FindFirstInByteClass(spans, p, to, marker.CandidateBytes());
            if (candidate < 0)
                break;
            p = std::size_t(candidate);
            continue;
        }
        if (marker.CleanTwoByteLeads().Contains(std::uint8_t(b))) {
            // The stretch may reach past `to`, so that a unit is judged
            // the same whatever range the scan covers.
            if (p < searchedFrom || p > stopperAt || stopperAt > PieceEnd(spans, p)) {
                const std::size_t end = std::min(PieceEnd(spans, p), p + StretchLimit);
                const std::ptrdiff_t stopper = FindFirstInByteClass(spans, p, end, marker.BlockStoppers());
                searchedFrom = p;
                stopperAt = stopper < 0 ? end : std::size_t(stopper);
            }
            const std::size_t clean = CleanStretch(spans, p, stopperAt, marker);
            if (clean > 0) {
                p += clean;
                continue;
            }
        }
        if (!blocks.Fits(spans, p)) {
            const TUtf8Unit unit = DecodeUtf8UnitAt(spans, p, marker, context);
            if (unit.Marked()) {
                ++visited;
                if constexpr (!Counting)
                    if (!visit(unit))
                        break;
            }
            p += unit.Length;
            continue;
        }
        // The units that start in the blocks [p, p + 32), ..., in order;
        // while they are dense, block after block (the masks need no unit
        // start at a block's beginning). A run of mojibake covers the
        // characters after its first, up to coveredTo.
        bool stop = false;
        std::size_t coveredTo = 0;
        for (;;) {
            const TUtf8BlockMasks masks = blocks.Masks(spans, p, to);
            const std::uint64_t sure = masks.MarkedAscii | masks.Invalid;
            const bool dense = sure && unsigned(std::popcount(sure)) >= TBlockScan::DenseCount;
            // The row tables leave out most characters (with AVX-512); of
            // the rest most are answered by one bit of their own, from a
            // table without the look-alikes when no word of the block holds
            // an ASCII letter.
            const std::uint8_t *bytes = PieceBytes(spans, p);
            const bool latin = masks.Valid && latinBlocks.MayHoldLetter(spans, p, blocks.Size(), masks);
            const std::uint64_t toLook = masks.Look | (latin ? masks.LookInLatinWords : 0);
            const auto unmarked = [&](unsigned bit) {
                const char32_t c = ValidUtf8CodePoint(bytes + bit);
                return (latin ? marker.QuicklyUnmarked(c) : marker.QuicklyUnmarkedOutsideLatinWords(c))
                       || SurelyUnmarked(spans, p + bit, marker, words, latin,
                                         {bytes, masks.Valid, blocks.Size(), bit});
            };
            if constexpr (Counting) {
                visited += sure ? std::size_t(std::popcount(sure)) : 0;
                for (std::uint64_t valid = toLook; valid; valid &= valid - 1) {
                    const unsigned bit = unsigned(std::countr_zero(valid));
                    const std::size_t at = p + bit;
                    if (at < coveredTo || unmarked(bit))
                        continue;
                    const TUtf8Unit unit = DecodeUtf8UnitAt(spans, at, marker, context);
                    if (unit.Marked())
                        ++visited;
                    coveredTo = unit.Start + unit.Length;
                }
            } else {
                for (std::uint64_t units = sure | toLook; units && !stop; units &= units - 1) {
                    const unsigned bit = unsigned(std::countr_zero(units));
                    const std::size_t at = p + bit;
                    if (at < coveredTo || (!((sure >> bit) & 1) && unmarked(bit)))
                        continue;
                    const TUtf8Unit unit = DecodeUtf8UnitAt(spans, at, marker, context);
                    if (unit.Marked()) {
                        ++visited;
                        stop = !visit(unit);
                    }
                    coveredTo = unit.Start + unit.Length;
                }
            }
            p += blocks.Size();
            if (stop || p >= to)
                break;
            if (coveredTo > p) {
                p = coveredTo;
                break;
            }
            // Text of characters of three and four bytes (most scripts of
            // Asia, emoji) goes on block by block too; two-byte text goes
            // back to the 64-byte check.
            if (!(dense || masks.WideCharacters) || !blocks.Fits(spans, p)) {
                p = NextUnitStart(spans, p);
                break;
            }
        }
        if (stop)
            break;
    }
    return visited;
}

// Start of the last marked unit starting in [from, to), decoding forward;
// -1 if none.
std::ptrdiff_t LastMarkedByDecoding(const TDocumentSpans &spans, std::size_t from, std::size_t to,
                                    const TUtf8Marker &marker, TUtf8Context context)
{
    std::ptrdiff_t last = -1;
    ScanForward(spans, from, to, marker, context, [&](const TUtf8Unit &unit) {
        last = std::ptrdiff_t(unit.Start);
        return true;
    });
    return last;
}

// A range's first and last marked units, and their number, on one thread.
std::ptrdiff_t FirstMarked(const TDocumentSpans &spans, std::size_t from, std::size_t to, const TUtf8Marker &marker,
                           TUtf8Context context)
{
    std::ptrdiff_t found = -1;
    ScanForward(spans, from, to, marker, context, [&](const TUtf8Unit &unit) {
        found = std::ptrdiff_t(unit.Start);
        return false;
    });
    return found;
}

std::ptrdiff_t LastMarked(const TDocumentSpans &spans, std::size_t from, std::size_t to, const TUtf8Marker &marker,
                          TUtf8Context context)
{
    // Windows that end at q, each scanned forward by the same scan as Next
    // (so that a unit is judged alike both ways, and context costs the same),
    // growing while they hold nothing marked. A unit belongs to the window
    // its first byte lies in.
    constexpr std::size_t FirstWindow = 4096, LastWindow = std::size_t(1) << 20;
    std::size_t q = std::min(to, TotalSize(spans));
    std::size_t window = FirstWindow;
    while (q > from) {
        if (!marker.CandidateBytes().Contains(ByteAt(spans, q - 1))) {
            const std::ptrdiff_t candidate = FindLastInByteClass(spans, from, q, marker.CandidateBytes());
            if (candidate < 0)
                return -1;
            q = std::size_t(candidate) + 1;
        }
        const std::size_t low = q - from > window ? q - window : from;
        const std::ptrdiff_t found = LastMarkedByDecoding(spans, low, q, marker, context);
        if (found >= 0)
            return found;
        q = low;
        window = std::min(window * 2, LastWindow);
    }
    return -1;
}

std::size_t MarkedCount(const TDocumentSpans &spans, std::size_t from, std::size_t to, const TUtf8Marker &marker,
                        TUtf8Context context)
{
    return ScanForward<true>(spans, from, to, marker, context, [](const TUtf8Unit &) { return true; });
}

} // namespace

// A unit belongs to the range its first byte lies in, and the scans of any
// range agree with decoding the whole document, so that a long range is
// searched as chunks on several threads with the same answer.
std::ptrdiff_t FindFirstMarkedUtf8(const TDocumentSpans &spans, std::size_t from, std::size_t to,
                                   const TUtf8Marker &marker, TUtf8Context context)
{
    return SearchChunks(from, std::min(to, TotalSize(spans)), true, Utf8Chunking(),
                        [&](std::size_t first, std::size_t last) {
                            return FirstMarked(spans, first, last, marker, context);
                        });
}

std::ptrdiff_t FindLastMarkedUtf8(const TDocumentSpans &spans, std::size_t from, std::size_t to,
                                  const TUtf8Marker &marker, TUtf8Context context)
{
    return SearchChunks(from, std::min(to, TotalSize(spans)), false, Utf8Chunking(),
                        [&](std::size_t first, std::size_t last) {
                            return LastMarked(spans, first, last, marker, context);
                        });
}

std::size_t ForEachMarkedUtf8(const TDocumentSpans &spans, std::size_t from, std::size_t to,
                              const TUtf8Marker &marker, const std::function<bool(const TUtf8Unit &)> &visit,
                              TUtf8Context context)
{
    return ScanForward(spans, from, to, marker, context, visit);
}

std::size_t CountMarkedUtf8(const TDocumentSpans &spans, std::size_t from, std::size_t to,
                            const TUtf8Marker &marker, TUtf8Context context)
{
    return CountChunks(from, std::min(to, TotalSize(spans)), Utf8Chunking(),
                       [&](std::size_t first, std::size_t last) {
                           return MarkedCount(spans, first, last, marker, context);
                       });
}

std::map<TUtf8Value, TUtf8InventoryEntry> Utf8Inventory(const TDocumentSpans &spans, const TUtf8Marker &marker,
                                                       TUtf8Context context)
{
    std::map<TUtf8Value, TUtf8InventoryEntry> inventory;
    ScanForward(spans, 0, TotalSize(spans), marker, context, [&](const TUtf8Unit &unit) {
        const auto [entry, added] = inventory.try_emplace(TUtf8Value::Of(unit), TUtf8InventoryEntry{0, unit.Start});
        ++entry->second.Count;
        return true;
    });
    return inventory;
}

TEncoding ResolveEncoding(TEncoding setting, const TDocumentSpans &spans)
{
    if (setting != TEncoding::Auto)
        return setting;
    return LooksLikeUtf8(spans) ? TEncoding::Utf8 : TEncoding::Bytes;
}

bool LooksLikeUtf8(const TDocumentSpans &spans, std::size_t sample)
{
    const std::size_t size = TotalSize(spans);
    if (size >= 3 && ByteAt(spans, 0) == 0xEF && ByteAt(spans, 1) == 0xBB && ByteAt(spans, 2) == 0xBF)
        return true;
    constexpr TByteSet nonAscii = TByteSet::Range(0x80, 0xFF);
    const std::size_t end = std::min(sample, size);
    // A character that the end of the spans cuts (a reader's first block
    // ends inside it) tells nothing either way.
    const std::size_t cutAt = size - Utf8IncompleteTail(spans);
    bool multiByte = false;
    for (std::ptrdiff_t at = FindFirstInByteClass(spans, 0, end, nonAscii); at >= 0;) {
        if (std::size_t(at) == cutAt)
            break;
        const TUtf8Char c = Utf8CharAt(spans, std::size_t(at));
        if (!c.Ok)
            return false;
        multiByte = true;
        at = FindFirstInByteClass(spans, c.End, end, nonAscii);
    }
    return multiByte;
}
