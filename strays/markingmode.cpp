/*
 * TMarkingMode holds the marking settings: an encoding of Bytes or UTF-8, a byte set, and the
 * UTF-8 classes and allowed code points. It turns them into a TUtf8Marker, which every UTF-8 scan,
 * count and fix here takes. Each query dispatches on the encoding: Bytes treats each byte as a
 * unit marked by set membership, while UTF-8 decodes units and asks the marker. Per-block counts
 * are kept for the current encoding only. Settings reach the marker and the counts only through
 * Rebuild or BeginRebuild, and the owner reports each document change through Edit.
 */
#include "markingmode.h"

#include "charnames.h"
#include "lookalikes.h"
#include "mojibake.h"
#include "utf8columns.h"
#include "utf8names.h"
#include "utf8scan.h"

#include <algorithm>

namespace {

// A search back for one value looks at windows of this many bytes, nearest
// first, so that a hit near the cursor does not cost a scan from the start.
constexpr std::size_t kBackwardWindow = 1u << 20;

// The value as a unit of the name functions (which read only its kind and
// code point).
TUtf8Unit UnitOfValue(const TUtf8Value &value, std::size_t start = 0, std::size_t length = 0,
                      TUtf8MarkReason reason = TUtf8MarkReason::None)
{
    // The mark is chosen in order: an unterminated bidi opener first, then mojibake, then the
    // reason passed in.
    TUtf8Unit unit;
    unit.Start = start;
    unit.Length = std::uint8_t(length);
    unit.Invalid = value.Invalid;
    unit.CodePoint = value.CodePoint;
    unit.Mark = value.Unterminated ? TUtf8MarkReason::UnterminatedBidi
                : value.Mojibake       ? TUtf8MarkReason::Mojibake
                                       : reason;
    return unit;
}

} // namespace

// ---- values -------------------------------------------------------------------------------

// Bit 63 tells a byte value; otherwise the invalid kind above the code point,
// bit 40 an unterminated bidi opener and bit 41 a run of mojibake.
std::uint64_t TMarkValue::Key() const
{
    if (IsByte)
        return (std::uint64_t(1) << 63) | Byte;
    // Example: a valid U+0430 with no flags gives the key 0x430; FromKey unpacks the same fields,
    // reading the invalid kind from bits 32 to 39.
    return (std::uint64_t(Char.Mojibake) << 41) | (std::uint64_t(Char.Unterminated) << 40)
           | (std::uint64_t(Char.Invalid) << 32) | Char.CodePoint;
}

TMarkValue TMarkValue::FromKey(std::uint64_t key)
{
    if (key >> 63)
        return OfByte(std::uint8_t(key));
    return OfChar({TInvalidUtf8(std::uint8_t((key >> 32) & 0xFF)), char32_t(key & 0xFFFFFFFFu), bool((key >> 40) & 1),
                   bool((key >> 41) & 1)});
}

// ---- settings -------------------------------------------------------------------------------

TMarkingMode::TMarkingMode() : FMarker(std::make_unique<TUtf8Marker>(TUtf8Rules{})) {}

TMarkingMode::~TMarkingMode() = default;

// Any value but Utf8 becomes Bytes; the counts follow the new encoding only after a Rebuild, since
// Total and IndexAt read the current encoding's counter.
void TMarkingMode::SetEncoding(TEncoding encoding)
{
    // Auto is resolved per document by the caller (ResolveEncoding).
    FEncoding = encoding == TEncoding::Utf8 ? TEncoding::Utf8 : TEncoding::Bytes;
}

void TMarkingMode::SetMarkedBytes(const TByteSet &set)
{
    // The configured set is kept apart from FBytes, which AllowForSession narrows, so setting it
    // again drops the session's removals.
    FConfiguredBytes = set;
    FBytes = set;
}

void TMarkingMode::SetUtf8Options(TMarkClasses classes, std::vector<char32_t> allow)
{
    FClasses = classes;
    FAllow = std::move(allow);
}

bool TMarkingMode::AllowForSession(const TMarkValue &value)
{
    // A byte leaves the set, and a code point joins the allowed list once; the UTF-8 marker and
    // the counts see either change only after the next rebuild, while byte searches read FBytes at
    // once.
    if (!CanAllow(value))
        return false;
    if (value.IsByte)
        FBytes.Remove(value.Byte);
    else if (std::find(FAllow.begin(), FAllow.end(), value.Char.CodePoint) == FAllow.end())
        FAllow.push_back(value.Char.CodePoint);
    return true;
}

void TMarkingMode::UpdateRules()
{
    TUtf8Rules rules;
    // The ASCII half of the byte set: values above 127 are the decoder's.
    rules.MarkedAscii = FBytes.AsciiPart();
    rules.Classes = FClasses;
    rules.Allow = FAllow;
    // The rules are passed when a marker is made, so each rebuild replaces the marker with one
    // built from the current settings.
    FMarker = std::make_unique<TUtf8Marker>(rules);
}

void TMarkingMode::Rebuild(const TDocumentSpans &spans)
{
    UpdateRules();
    // Only the current encoding's counter is built; the other keeps whatever it counted before.
    if (FEncoding == TEncoding::Utf8)
        FUtf8Counts.Build(spans, *FMarker);
    else
        FByteCounts.Build(spans, FBytes);
}

void TMarkingMode::BeginRebuild(const TDocumentSpans &spans)
{
    UpdateRules();
    if (FEncoding == TEncoding::Utf8)
        FUtf8Counts.BeginBuild(spans, *FMarker);
    else
        FByteCounts.BeginBuild(spans, FBytes);
}

std::size_t TMarkingMode::RebuildMore(const TDocumentSpans &spans, std::size_t bytes)
{
    return FEncoding == TEncoding::Utf8 ? FUtf8Counts.BuildMore(spans, bytes) : FByteCounts.BuildMore(spans, bytes);
}

bool TMarkingMode::CountsComplete() const
{
    return FEncoding == TEncoding::Utf8 ? FUtf8Counts.Complete() : FByteCounts.Complete();
}

void TMarkingMode::Edit(const TDocumentSpans &spans, std::size_t pos, std::size_t oldCount, std::size_t newCount)
{
    // Only the current encoding's counter is told of the edit, so the other is stale until it is
    // rebuilt.
    if (FEncoding == TEncoding::Utf8)
        FUtf8Counts.Edit(spans, pos, oldCount, newCount);
    else
        FByteCounts.Edit(spans, pos, oldCount, newCount);
}

// ---- counts -------------------------------------------------------------------------------

std::uint64_t TMarkingMode::Total() const
{
    return FEncoding == TEncoding::Utf8 ? FUtf8Counts.Total() : FByteCounts.Total();
}

std::uint64_t TMarkingMode::IndexAt(const TDocumentSpans &spans, std::size_t pos) const
{
    const auto index = FEncoding == TEncoding::Utf8 ? FUtf8Counts.IndexAt(spans, pos) : FByteCounts.IndexAt(spans, pos);
    // An unmarked position, or one past the end, gives 0 rather than an index.
    return index.value_or(0);
}

// ---- units --------------------------------------------------------------------------------

TMarkUnit TMarkingMode::UnitAt(const TDocumentSpans &spans, std::size_t pos) const
{
    // Past the end, the unit is empty and unmarked at pos; in Bytes mode every byte is its own
    // one-byte unit.
    if (pos >= TotalSize(spans))
        return {pos, 0, false, {}, TUtf8MarkReason::None};
    if (FEncoding == TEncoding::Bytes) {
        const std::uint8_t byte = ByteAt(spans, pos);
        return {pos, 1, FBytes.Contains(byte), TMarkValue::OfByte(byte), TUtf8MarkReason::None};
    }
    // (A position inside a run of mojibake is in the run's unit.)
    const TUtf8Unit unit = Utf8UnitContaining(spans, pos, *FMarker);
    return {unit.Start, unit.Length, unit.Marked(), TMarkValue::OfChar(TUtf8Value::Of(unit)), unit.Mark};
}

std::size_t TMarkingMode::UnitStartHolding(const TDocumentSpans &spans, std::size_t pos) const
{
    // The UTF-8 unit start is taken in both modes; only in UTF-8 mode with mojibake marked does it
    // widen to a mojibake run that began before that start.
    const std::size_t start = Utf8UnitStart(spans, pos);
    if (FEncoding != TEncoding::Utf8 || !FMarker->MarksMojibake())
        return start;
    const TMojibakeRun run = MojibakeRunHolding(spans, start);
    return run.Length > 0 && run.Start < start ? run.Start : start;
}

std::size_t TMarkingMode::UnitStartAtOrAfter(const TDocumentSpans &spans, std::size_t pos) const
{
    const TMarkUnit unit = UnitAt(spans, pos);
    // A position inside a unit moves to the unit's end; example: for a unit at 10 of length 3, pos
    // 11 gives 13 and pos 10 gives 10.
    return unit.Length == 0 || unit.Start == pos ? pos : unit.Start + unit.Length;
}

std::ptrdiff_t TMarkingMode::FindNext(const TDocumentSpans &spans, std::size_t from,
                                      const std::optional<TMarkValue> &only) const
{
    const std::size_t size = TotalSize(spans);
    if (from >= size)
        return -1;
    if (FEncoding == TEncoding::Bytes) {
        // A byte outside the marked set can never be found, so the scan is skipped.
        if (only && !FBytes.Contains(only->Byte))
            return -1;
        return FindFirstInByteClass(spans, from, size, only ? TByteSet::Of(only->Byte) : FBytes);
    }
    if (only)
        return FindNextUtf8Value(spans, from, only->Char);
    return FindFirstMarkedUtf8(spans, from, size, *FMarker);
}

std::ptrdiff_t TMarkingMode::FindPrevious(const TDocumentSpans &spans, std::size_t pos,
                                          const std::optional<TMarkValue> &only) const
{
    // Searching before the start of the unit holding pos keeps a position inside a unit from
    // finding that same unit.
    const std::size_t to = std::min(UnitAt(spans, pos).Start, TotalSize(spans));
    if (to == 0)
        return -1;
    if (FEncoding == TEncoding::Bytes) {
        if (only && !FBytes.Contains(only->Byte))
            return -1;
        return FindLastInByteClass(spans, 0, to, only ? TByteSet::Of(only->Byte) : FBytes);
    }
    if (only)
        return FindPreviousUtf8Value(spans, to, only->Char);
    return FindLastMarkedUtf8(spans, 0, to, *FMarker);
}

std::ptrdiff_t TMarkingMode::FindNextUtf8Value(const TDocumentSpans &spans, std::size_t from,
                                               const TUtf8Value &value) const
{
    std::ptrdiff_t found = -1;
    ForEachMarkedUtf8(spans, from, TotalSize(spans), *FMarker, [&](const TUtf8Unit &unit) {
        // Returning false stops the scan at the first marked unit of the same value.
        if (TUtf8Value::Of(unit) != value)
            return true;
        found = std::ptrdiff_t(unit.Start);
        return false;
    });
    return found;
}

std::ptrdiff_t TMarkingMode::FindPreviousUtf8Value(const TDocumentSpans &spans, std::size_t to,
                                                   const TUtf8Value &value) const
{
    // Windows of units that start in [from, to), nearest first.
    while (to > 0) {
        const std::size_t from = to > kBackwardWindow ? to - kBackwardWindow : 0;
        std::ptrdiff_t found = -1;
        // Units arrive front to back, so the last match in a window is the nearest one before to;
        // a window without a match moves the search 1 MiB further back.
        ForEachMarkedUtf8(spans, from, to, *FMarker, [&](const TUtf8Unit &unit) {
            if (TUtf8Value::Of(unit) == value)
                found = std::ptrdiff_t(unit.Start);
            return true;
        });
        if (found >= 0)
            return found;
        to = from;
    }
    return -1;
}

std::uint64_t TMarkingMode::Column(const TDocumentSpans &spans, std::size_t lineStart, std::size_t pos) const
{
    // In Bytes mode the column counts bytes; otherwise it counts units up to the start of the unit
    // holding pos. Example: on the line "aé", the position after é, at byte 3, counts two starts
    // and gives column 3.
    if (FEncoding == TEncoding::Bytes || pos <= lineStart)
        return pos - lineStart + 1;
    const std::size_t end = pos < TotalSize(spans) ? UnitAt(spans, pos).Start : pos;
    // Every unit but a stray continuation byte has exactly one byte outside
    // 80..BF; stray continuation bytes are invalid, hence marked, and the
    // marked scan finds them without decoding clean text.
    std::uint64_t units = CountUtf8CharacterStarts(spans, lineStart, end);
    ForEachMarkedUtf8(spans, lineStart, end, *FMarker, [&](const TUtf8Unit &unit) {
        units += unit.Invalid == TInvalidUtf8::StrayContinuation;
        return true;
    });
    return units + 1;
}

// ---- pieces read front to back ------------------------------------------------------------

std::size_t TMarkingMode::CutBeforeLastUnit(const TDocumentSpans &spans, bool atEnd) const
{
    // Unless the piece ends the document, the cut falls before the unit holding the last byte,
    // which leaves out a unit whose bytes may continue in the next piece; in Bytes mode that unit
    // is just the last byte.
    const std::size_t size = TotalSize(spans);
    if (atEnd || size == 0)
        return size;
    return FEncoding == TEncoding::Utf8 ? UnitStartHolding(spans, size - 1) : size - 1;
}

TMarkUnit TMarkingMode::FindMarkedUnit(const TDocumentSpans &spans, std::size_t from, std::size_t to,
                                       TUtf8Context context) const
{
    if (FEncoding == TEncoding::Bytes) {
        const std::ptrdiff_t found = FindFirstInByteClass(spans, from, to, FBytes);
        // No hit gives an empty, unmarked unit at to.
        if (found < 0)
            return {to, 0, false, {}, TUtf8MarkReason::None};
        return {std::size_t(found), 1, true, TMarkValue::OfByte(ByteAt(spans, std::size_t(found))),
                TUtf8MarkReason::None};
    }
    const std::ptrdiff_t found = FindFirstMarkedUtf8(spans, from, to, *FMarker, context);
    if (found < 0)
        return {to, 0, false, {}, TUtf8MarkReason::None};
    // The hit is decoded again with the same context to get its length, value and reason.
    const TUtf8Unit unit = DecodeUtf8UnitAt(spans, std::size_t(found), *FMarker, context);
    return {unit.Start, unit.Length, true, TMarkValue::OfChar(TUtf8Value::Of(unit)), unit.Mark};
}

std::size_t TMarkingMode::CountMarked(const TDocumentSpans &spans, std::size_t from, std::size_t to,
                                      TUtf8Context context) const
{
    if (FEncoding == TEncoding::Utf8)
        return CountMarkedUtf8(spans, from, to, *FMarker, context);
    // Finding is quicker than counting, and most pieces hold nothing.
    const std::ptrdiff_t first = FindFirstInByteClass(spans, from, to, FBytes);
    return first < 0 ? 0 : CountInByteClass(spans, std::size_t(first), to, FBytes);
}

TFixAllResult TMarkingMode::FixAllWithTable(const TDocumentSpans &spans, TUtf8Context context,
                                            TByteBuffer output, TFixRange range) const
{
    if (FEncoding == TEncoding::Utf8)
        return FixAllUtf8WithTable(spans, *FMarker, *FSubstitutions, context, std::move(output), range);
    return FixAllBytesWithTable(spans, FBytes, *FSubstitutions, std::move(output), range);
}

TUtf8Unit TMarkingMode::WholeCharacterAt(const TDocumentSpans &spans, std::size_t pos) const
{
    // A UTF-8 character around a byte is reported only in Bytes mode; in UTF-8 mode the unit is
    // empty, so WholeCharacterNote returns empty text.
    return FEncoding == TEncoding::Bytes ? Utf8CharacterHolding(spans, pos) : TUtf8Unit{};
}

std::string TMarkingMode::WholeCharacterNote(const TDocumentSpans &spans, std::size_t pos) const
{
    const TUtf8Unit character = WholeCharacterAt(spans, pos);
    return character.Length == 0 ? std::string() : "part of " + Utf8UnitDescription(spans, character);
}

// ---- texts --------------------------------------------------------------------------------

void TMarkingMode::SetDetectedEncoding(const TEncodingGuess &guess)
{
    // An unsure guess clears the code page; a sure one replaces it only when its display name
    // differs, so the same page is not made again.
    const std::string encoding = guess.Sure() ? guess.Name : std::string();
    if (encoding.empty())
        FByteCodePage = {};
    else if (DisplayEncodingName(encoding) != FByteCodePage.Name())
        FByteCodePage = TByteCodePage(encoding);
}

std::string TMarkingMode::Describe(const TDocumentSpans &spans, const TMarkUnit &unit) const
{
    if (unit.Value.IsByte)
        return ByteDescription(unit.Value.Byte, FByteCodePage);
    // The unit is rebuilt from the stored value, with the unit's own position and reason.
    return Utf8UnitDescription(spans, UnitOfValue(unit.Value.Char, unit.Start, unit.Length, unit.Reason));
}

std::string TMarkingMode::ValueName(const TMarkValue &value) const
{
    if (value.IsByte)
        return ByteDescription(value.Byte, FByteCodePage);
    // A marked letter with a Latin look-alike is marked as one, unless every
    // non-ASCII character is.
    const bool lookAlike = !FClasses.Has(TMarkClass::NonAscii) && FClasses.Has(TMarkClass::LookAlikes)
                           && value.Char.Invalid == TInvalidUtf8::None && !value.Char.Mojibake
                           && LookAlikeTarget(value.Char.CodePoint) != 0;
    // A value has no position, so start and length are 0.
    return Utf8UnitName(UnitOfValue(value.Char, 0, 0, lookAlike ? TUtf8MarkReason::LookAlike : TUtf8MarkReason::None));
}

const char *TMarkingMode::ClassName(const TMarkUnit &unit) const
{
    if (!unit.Marked)
        return "";
    if (unit.Value.IsByte)
        return MarkClassName(unit.Value.Byte < 0x80 ? TMarkClass::Controls : TMarkClass::NonAscii);
    return MarkClassName(MarkClassOf(unit.Reason));
}

std::string TMarkingMode::ReasonText(const TMarkUnit &unit) const
{
    if (!unit.Marked)
        return {};
    if (unit.Value.IsByte)
        return "in the marked set";
    if (unit.Reason == TUtf8MarkReason::Invalid)
        return std::string("invalid UTF-8: ") + InvalidUtf8Text(unit.Value.Char.Invalid);
    return Utf8MarkReasonText(unit.Reason);
}

// ---- fixes --------------------------------------------------------------------------------

const std::string *TMarkingMode::Substitution(const TMarkValue &value) const
{
    // Order: the byte table for bytes, nothing for invalid UTF-8, a mojibake run's repair, then a
    // configured substitution, which wins over a look-alike's letter.
    if (value.IsByte)
        return FSubstitutions->ForByte(value.Byte);
    if (value.Char.Invalid != TInvalidUtf8::None)
        return nullptr;
    // A run of mojibake becomes the text it stood for.
    if (value.Char.Mojibake)
        return &MojibakeEntry(value.Char.CodePoint).Repair;
    if (const std::string *text = FSubstitutions->ForCodePoint(value.Char.CodePoint))
        return text;
    // A look-alike becomes the letter it imitates.
    return FClasses.Has(TMarkClass::NonAscii) ? nullptr : LookAlikeText(value.Char.CodePoint);
}

TFixAllResult TMarkingMode::FixAll(const TDocumentSpans &spans, const TMarkValue &value,
                                   std::string_view replacement) const
{
    // Bytes are fixed by value alone, without the marked set; UTF-8 values are found through the
    // marker.
    if (value.IsByte)
        return FixAllByteValue(spans, value.Byte, replacement);
    return FixAllUtf8Value(spans, *FMarker, value.Char, replacement);
}
