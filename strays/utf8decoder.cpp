#include "utf8decoder.h"

#include "lookalikes.h"
#include "utf8context.h"
#include "utf8sequence.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include <unicode/uchar.h>
#include <unicode/uset.h>

namespace {

constexpr char32_t CodePointLimit = 0x110000;

// Bit c: the non-ASCII code point c is marked for its properties alone
// (no options, a byte-order mark taken as misplaced): the union of ICU's
// sets for the properties that ClassifyCodePoint tests one by one, built in
// well under a millisecond. A test compares the two for every code point.
class TPropertyBitmap {
public:
    TPropertyBitmap() : FWords(CodePointLimit / 64)
    {
        UErrorCode status = U_ZERO_ERROR;
        USet *set = uset_openEmpty();
        uset_applyIntPropertyValue(set, UCHAR_GENERAL_CATEGORY_MASK, U_GC_CN_MASK, &status);
        for (const UProperty property : {UCHAR_BIDI_CONTROL, UCHAR_DEFAULT_IGNORABLE_CODE_POINT, UCHAR_WHITE_SPACE,
                                         UCHAR_NONCHARACTER_CODE_POINT})
            if (const USet *members = u_getBinaryPropertySet(property, &status); U_SUCCESS(status))
                uset_addAll(set, members);
        uset_addRange(set, 0x80, 0x9F);
        uset_add(set, 0xFEFF);
        uset_add(set, 0x2800);
        uset_add(set, 0xFFFC);
        uset_removeRange(set, 0, 0x7F);
        for (std::int32_t i = 0, count = uset_getItemCount(set); i < count && U_SUCCESS(status); ++i) {
            UChar32 first = 0, last = 0;
            if (uset_getItem(set, i, &first, &last, nullptr, 0, &status) == 0)
                for (UChar32 c = first; c <= last; ++c)
                    FWords[std::size_t(c) >> 6] |= std::uint64_t(1) << (c & 63);
        }
        uset_close(set);
        if (U_FAILURE(status))
            throw std::runtime_error(std::string("Unicode properties are not available: ") + u_errorName(status));
    }
    bool Has(char32_t c) const { return (FWords[c >> 6] >> (c & 63)) & 1; }

private:
    std::vector<std::uint64_t> FWords;
};

const TPropertyBitmap &PropertyBitmap()
{
    static const TPropertyBitmap bitmap;
    return bitmap;
}

// Up to four bytes from start on, read in place when they lie in one piece.
struct TByteWindow {
    std::uint8_t Copy[4];
    const std::uint8_t *Bytes;
    std::size_t Available;
};

TByteWindow ReadWindow(const TDocumentSpans &spans, std::size_t start)
{
    TByteWindow window{};
    const std::size_t size = TotalSize(spans);
    window.Available = std::min<std::size_t>(4, size - start);
    const std::size_t split = spans[0].Size;
    if (start + window.Available <= split) {
        window.Bytes = spans[0].Data + start;
    } else if (start >= split) {
        window.Bytes = spans[1].Data + (start - split);
    } else {
        for (std::size_t i = 0; i < window.Available; ++i)
            window.Copy[i] = ByteAt(spans, start + i);
        window.Bytes = window.Copy;
    }
    return window;
}

} // namespace

TUtf8Marker::TUtf8Marker(const TUtf8Rules &rules) : FRules(rules), FAllowSorted(rules.Allow)
{
    std::sort(FAllowSorted.begin(), FAllowSorted.end());
    PropertyBitmap();
    for (unsigned value = 0; value < 0x80; ++value)
        if (rules.MarkedAscii.Contains(std::uint8_t(value)) && !Allowed(value))
            FMarkedAscii.Add(std::uint8_t(value));
    FCandidates = FMarkedAscii;
    FStoppers = FMarkedAscii;
    for (unsigned value = 0x80; value < 0x100; ++value) {
        FCandidates.Add(std::uint8_t(value));
        if (value >= 0xC0)
            FStoppers.Add(std::uint8_t(value));
    }
    for (unsigned lead = 0xC2; lead < 0xE0; ++lead) {
        const char32_t first = char32_t(lead & 0x1F) << 6;
        bool clean = true;
        for (char32_t c = first; c < first + 64 && clean; ++c)
            clean = !IsMarked(c, false);
        if (clean) {
            FCleanLeads.Add(std::uint8_t(lead));
            FStoppers.Remove(std::uint8_t(lead));
        }
    }
}

bool TUtf8Marker::Allowed(char32_t codePoint) const
{
    return std::binary_search(FAllowSorted.begin(), FAllowSorted.end(), codePoint);
}

bool TUtf8Marker::IsMarked(char32_t codePoint, bool atDocumentStart) const
{
    if (codePoint < 0x80)
        return FMarkedAscii.Contains(std::uint8_t(codePoint));
    const bool marked = FRules.MarkAllNonAscii
                        || (PropertyBitmap().Has(codePoint) && !(codePoint == 0xFEFF && atDocumentStart));
    return marked && !Allowed(codePoint);
}

TUtf8MarkReason TUtf8Marker::ReasonFor(char32_t codePoint, bool atDocumentStart) const
{
    return IsMarked(codePoint, atDocumentStart) ? ClassifyCodePoint(FRules, codePoint, atDocumentStart)
                                                : TUtf8MarkReason::None;
}

TUtf8Unit DecodeUtf8UnitAt(const TDocumentSpans &spans, std::size_t start, const TUtf8Marker &marker,
                           TUtf8Context context)
{
    TUtf8Unit unit;
    unit.Start = start;
    if (start >= TotalSize(spans))
        return unit;
    const TByteWindow window = ReadWindow(spans, start);
    const TUtf8Sequence sequence = DecodeUtf8Sequence(window.Bytes, window.Available);
    unit.Length = sequence.Length;
    unit.Invalid = sequence.Invalid;
    unit.CodePoint = sequence.CodePoint;
    unit.Mark = unit.Valid() ? marker.ReasonFor(unit.CodePoint, context.SpansStartDocument && start == 0)
                             : TUtf8MarkReason::Invalid;
    // Joiners, spaces and the like that the writing around them needs.
    if (unit.Mark != TUtf8MarkReason::None && unit.Mark != TUtf8MarkReason::Invalid && !marker.Rules().MarkAllNonAscii
        && IsContextualCodePoint(unit.CodePoint) && LegitimateInContext(spans, unit))
        unit.Mark = TUtf8MarkReason::None;
    // A letter of another script that imitates a Latin one inside a Latin
    // word.
    if (unit.Mark == TUtf8MarkReason::None && unit.Valid() && unit.CodePoint >= 0x370
        && LookAlikeTarget(unit.CodePoint) != 0 && !marker.Allowed(unit.CodePoint)
        && IsLookAlikeInWord(spans, start, unit.Length, unit.CodePoint))
        unit.Mark = TUtf8MarkReason::LookAlike;
    return unit;
}

std::size_t Utf8UnitStart(const TDocumentSpans &spans, std::size_t pos)
{
    if (!IsUtf8Continuation(ByteAt(spans, pos)))
        return pos;
    // A unit is a lead byte and its continuation bytes, at most four bytes
    // in all: the nearest non-continuation byte within three bytes back
    // starts the unit that holds pos if its unit reaches that far.
    for (std::size_t back = 1; back <= 3 && back <= pos; ++back) {
        const std::size_t lead = pos - back;
        if (IsUtf8Continuation(ByteAt(spans, lead)))
            continue;
        const TByteWindow window = ReadWindow(spans, lead);
        return DecodeUtf8Sequence(window.Bytes, window.Available).Length > back ? lead : pos;
    }
    return pos;
}

TUtf8Char Utf8CharAt(const TDocumentSpans &spans, std::size_t pos)
{
    if (pos >= TotalSize(spans))
        return {};
    const TByteWindow window = ReadWindow(spans, pos);
    const TUtf8Sequence sequence = DecodeUtf8Sequence(window.Bytes, window.Available);
    return {sequence.CodePoint, pos, pos + sequence.Length, sequence.Invalid == TInvalidUtf8::None};
}

TUtf8Char Utf8CharBefore(const TDocumentSpans &spans, std::size_t pos)
{
    if (pos == 0)
        return {};
    const TUtf8Char c = Utf8CharAt(spans, Utf8UnitStart(spans, pos - 1));
    return c.End == pos ? c : TUtf8Char{};
}

TUtf8Unit Utf8CharacterHolding(const TDocumentSpans &spans, std::size_t pos)
{
    TUtf8Unit unit;
    if (pos >= TotalSize(spans) || ByteAt(spans, pos) < 0x80)
        return unit;
    const std::size_t start = Utf8UnitStart(spans, pos);
    const TByteWindow window = ReadWindow(spans, start);
    const TUtf8Sequence sequence = DecodeUtf8Sequence(window.Bytes, window.Available);
    if (sequence.Invalid != TInvalidUtf8::None || sequence.Length < 2)
        return unit;
    unit.Start = start;
    unit.Length = sequence.Length;
    unit.CodePoint = sequence.CodePoint;
    return unit;
}

TUtf8Unit Utf8UnitContaining(const TDocumentSpans &spans, std::size_t pos, const TUtf8Marker &marker,
                             TUtf8Context context)
{
    return DecodeUtf8UnitAt(spans, Utf8UnitStart(spans, pos), marker, context);
}

std::size_t Utf8IncompleteTail(const TDocumentSpans &spans)
{
    const std::size_t size = TotalSize(spans);
    for (std::size_t back = 1; back <= 3 && back <= size; ++back) {
        const std::size_t lead = size - back;
        if (IsUtf8Continuation(ByteAt(spans, lead)))
            continue;
        const TByteWindow window = ReadWindow(spans, lead);
        const TUtf8Sequence sequence = DecodeUtf8Sequence(window.Bytes, window.Available);
        const bool cutByTheEnd = sequence.Invalid == TInvalidUtf8::Truncated && sequence.Length == back;
        return cutByTheEnd ? back : 0;
    }
    return 0;
}
