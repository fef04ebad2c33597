#include "utf8decoder.h"

#include "bidipairing.h"
#include "lookalikes.h"
#include "mojibake.h"
#include "utf8context.h"
#include "utf8sequence.h"

#include <algorithm>
#include <mutex>
#include <stdexcept>
#include <string>

#include <unicode/uchar.h>
#include <unicode/uset.h>

namespace {

constexpr char32_t CodePointLimit = 0x110000;

using TWords = std::vector<std::uint64_t>;

// Per class, bit c: the non-ASCII code point c is marked for its properties
// alone, under that class (a byte-order mark taken as misplaced): ICU's
// sets for the properties that ClassifyCodePoint tests one by one, each
// less those tested before it, built in about a millisecond. A test
// compares them with ClassifyCodePoint for every code point.
class TClassBitmaps {
public:
    TClassBitmaps()
    {
        UErrorCode status = U_ZERO_ERROR;
        USet *taken = uset_openEmpty();
        uset_addRange(taken, 0, 0x7F);
        // In ClassifyCodePoint's order.
        const auto take = [&](TMarkClass c, USet *members) {
            uset_removeAll(members, taken);
            uset_addAll(taken, members);
            Fill(FWords[std::size_t(c)], members, status);
            uset_close(members);
        };
        const auto property = [&](UProperty p) {
            USet *members = uset_openEmpty();
            if (const USet *set = u_getBinaryPropertySet(p, &status); U_SUCCESS(status))
                uset_addAll(members, set);
            return members;
        };
        const auto range = [](UChar32 first, UChar32 last) {
            USet *members = uset_openEmpty();
            uset_addRange(members, first, last);
            return members;
        };
        take(TMarkClass::Controls, range(0x80, 0x9F));
        take(TMarkClass::Invisible, range(0xFEFF, 0xFEFF));
        take(TMarkClass::Bidi, property(UCHAR_BIDI_CONTROL));
        take(TMarkClass::Invisible, property(UCHAR_DEFAULT_IGNORABLE_CODE_POINT));
        take(TMarkClass::Spaces, property(UCHAR_WHITE_SPACE));
        take(TMarkClass::Invalid, property(UCHAR_NONCHARACTER_CODE_POINT));
        USet *unassigned = uset_openEmpty();
        uset_applyIntPropertyValue(unassigned, UCHAR_GENERAL_CATEGORY_MASK, U_GC_CN_MASK, &status);
        take(TMarkClass::Invalid, unassigned);
        USet *blank = range(0x2800, 0x2800);
        uset_add(blank, 0xFFFC);
        take(TMarkClass::Invisible, blank);
        USet *typographic = uset_openEmpty();
        for (char32_t c = 0x2000; c <= 0x206F; ++c)
            if (IsTypographic(c))
                uset_add(typographic, UChar32(c));
        take(TMarkClass::Typography, typographic);
        uset_close(taken);
        if (U_FAILURE(status))
            throw std::runtime_error(std::string("Unicode properties are not available: ") + u_errorName(status));
    }
    // The union of the classes' bitmaps.
    TWords For(TMarkClasses classes) const
    {
        TWords words(CodePointLimit / 64);
        for (int c = 0; c < MarkClassCount; ++c)
            if (classes.Has(TMarkClass(c)) && !FWords[std::size_t(c)].empty())
                for (std::size_t i = 0; i < words.size(); ++i)
                    words[i] |= FWords[std::size_t(c)][i];
        return words;
    }

private:
    static void Fill(TWords &words, const USet *set, UErrorCode &status)
    {
        if (words.empty())
            words.resize(CodePointLimit / 64);
        for (std::int32_t i = 0, count = uset_getItemCount(set); i < count && U_SUCCESS(status); ++i) {
            UChar32 first = 0, last = 0;
            if (uset_getItem(set, i, &first, &last, nullptr, 0, &status) == 0)
                for (UChar32 c = first; c <= last; ++c)
                    words[std::size_t(c) >> 6] |= std::uint64_t(1) << (c & 63);
        }
    }

    std::array<TWords, MarkClassCount> FWords;
};

const TClassBitmaps &ClassBitmaps()
{
    static const TClassBitmaps bitmaps;
    return bitmaps;
}

} // namespace

// What a marker needs of its classes: built once per set of classes and
// shared, since it takes a walk over every block of code points, and a run
// over many small files makes a marker for each.
struct TClassTables {
    std::vector<std::uint64_t> MarkedBits;
    // Bit c, below QuickLimit: c is marked for its properties, may begin a
    // run of mojibake or may imitate a Latin letter (under the classes).
    std::vector<std::uint64_t> QuickBits;
    // The same less the look-alike bits: for characters in a word that
    // holds no ASCII letter, where nothing imitates a Latin one.
    std::vector<std::uint64_t> QuickBitsOutsideLatinWords;
    // The same reasons by rows, for the vector scan.
    TUtf8RowTables RowTables;
};

namespace {

std::shared_ptr<const TClassTables> ClassTables(TMarkClasses classes)
{
    static std::mutex mutex;
    static std::vector<std::pair<TMarkClasses, std::shared_ptr<const TClassTables>>> made;
    std::lock_guard lock(mutex);
    for (const auto &[key, tables] : made)
        if (key == classes)
            return tables;
    auto tables = std::make_shared<TClassTables>();
    tables->MarkedBits = ClassBitmaps().For(classes);
    tables->QuickBits.assign(TUtf8Marker::QuickLimit / 64, 0);
    tables->QuickBitsOutsideLatinWords.reserve(TUtf8Marker::QuickLimit / 64);
    const std::uint64_t *leads = MojibakeLeadBits();
    const std::uint64_t *lookAlikes = LookAlikeBits();
    for (std::uint32_t word = 0; word < TUtf8Marker::QuickLimit / 64; ++word) {
        std::uint64_t &bits = tables->QuickBits[word];
        bits = tables->MarkedBits[word] | (classes.Has(TMarkClass::NonAscii) && word >= 2 ? ~std::uint64_t(0) : 0);
        if (classes.Has(TMarkClass::Mojibake) && word < 0x10000 / 64)
            bits |= leads[word];
        tables->QuickBitsOutsideLatinWords.push_back(bits);
        if (classes.Has(TMarkClass::LookAlikes))
            bits |= word < 0x10000 / 64 ? lookAlikes[word] : LookAlikeInBlock(word) ? ~std::uint64_t(0) : 0;
    }
    // The reasons apart, over the first two planes.
    std::vector<std::uint64_t> marked(TUtf8Marker::QuickLimit / 64), looks(marked.size()), begins(marked.size()),
        continues(marked.size());
    const std::uint64_t *continuations = MojibakeContinuationBits();
    for (std::uint32_t word = 0; word < marked.size(); ++word) {
        marked[word] = tables->MarkedBits[word] | (classes.Has(TMarkClass::NonAscii) && word >= 2 ? ~std::uint64_t(0) : 0);
        if (classes.Has(TMarkClass::Mojibake) && word < 0x10000 / 64) {
            begins[word] = leads[word];
            continues[word] = continuations[word];
        }
        if (classes.Has(TMarkClass::LookAlikes))
            looks[word] = word < 0x10000 / 64 ? lookAlikes[word] : LookAlikeInBlock(word) ? ~std::uint64_t(0) : 0;
    }
    // With every non-ASCII character marked, no joiner is legitimate.
    const bool joiners = !classes.Has(TMarkClass::NonAscii);
    tables->RowTables = MakeUtf8RowTables({marked.data(), looks.data(), begins.data(), continues.data(),
                                           joiners ? EmojiJoinerBeforeBits() : nullptr,
                                           joiners ? EmojiJoinerAfterBits() : nullptr,
                                           joiners ? SelectorBaseBits() : nullptr, joiners ? ViramaBits() : nullptr});
    made.emplace_back(classes, tables);
    return tables;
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

TUtf8Marker::TUtf8Marker(const TUtf8Rules &rules)
    : FRules(rules), FAllowSorted(rules.Allow), FTables(ClassTables(rules.Classes)),
      FMarkedBits(FTables->MarkedBits.data()), FQuickBits(FTables->QuickBits.data()),
      FQuickBitsOutsideLatinWords(FTables->QuickBitsOutsideLatinWords.data()), FRowTables(&FTables->RowTables),
      FMojibakeLeads(rules.Classes.Has(TMarkClass::Mojibake) ? MojibakeLeadBits() : nullptr),
      FMojibakeContinuations(rules.Classes.Has(TMarkClass::Mojibake) ? MojibakeContinuationBits() : nullptr)
{
    FMarkAllNonAscii = rules.MarkAllNonAscii();
    if (rules.Classes.Has(TMarkClass::LookAlikes))
        FLookAlikes = LookAlikeBits();
    std::sort(FAllowSorted.begin(), FAllowSorted.end());
    for (unsigned value = 0; value < 0x80 && rules.Classes.Has(TMarkClass::Controls); ++value)
        if (rules.MarkedAscii.Contains(std::uint8_t(value)) && !Allowed(value))
            FMarkedAscii.Add(std::uint8_t(value));
    FCandidates = FMarkedAscii;
    FStoppers = FMarkedAscii;
    for (unsigned value = 0x80; value < 0x100; ++value) {
        FCandidates.Add(std::uint8_t(value));
        if (value >= 0xC0)
            FStoppers.Add(std::uint8_t(value));
    }
    // The 64 characters of a two-byte lead are one word of the bit table,
    // less the allowed ones.
    for (unsigned lead = 0xC2; lead < 0xE0; ++lead) {
        const std::uint32_t block = lead & 0x1F;
        std::uint64_t marked = FMarkAllNonAscii ? ~std::uint64_t(0) : FMarkedBits[block];
        for (const char32_t allowed : FAllowSorted)
            if (allowed >> 6 == block)
                marked &= ~(std::uint64_t(1) << (allowed & 63));
        if (marked == 0) {
            FCleanLeads.Add(std::uint8_t(lead));
            FStoppers.Remove(std::uint8_t(lead));
        }
    }
}

bool TUtf8Marker::Allowed(char32_t codePoint) const
{
    return std::binary_search(FAllowSorted.begin(), FAllowSorted.end(), codePoint);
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
    const TMarkClasses classes = marker.Rules().Classes;
    if (!unit.Valid()) {
        unit.Mark = classes.Has(TMarkClass::Invalid) ? TUtf8MarkReason::Invalid : TUtf8MarkReason::None;
        return unit;
    }
    // A run of mojibake that begins here is one unit.
    if (unit.Length >= 2 && marker.MarksMojibake() && start + unit.Length < TotalSize(spans)
        && ByteAt(spans, start + unit.Length) >= 0x80 && MayBeginMojibake(unit.CodePoint)
        && MayBeginMojibakePair(unit.CodePoint, Utf8CharAt(spans, start + unit.Length).C)) {
        const TMojibakeRun run = MojibakeRunAt(spans, start);
        if (run.Length > 0) {
            std::string bytes;
            for (std::size_t at = run.Start; at < run.Start + run.Length; ++at)
                bytes += char(ByteAt(spans, at));
            unit.Length = std::uint8_t(run.Length);
            unit.CodePoint = MojibakeId(bytes);
            unit.Mark = TUtf8MarkReason::Mojibake;
            return unit;
        }
    }
    const bool atDocumentStart = context.SpansStartDocument && start == 0;
    // Joiners, spaces and the like that the writing around them needs are
    // not marked; the reason is asked for only of a character that stays
    // marked.
    if (marker.IsMarked(unit.CodePoint, atDocumentStart)
        && (marker.Rules().MarkAllNonAscii() || !IsContextualCodePoint(unit.CodePoint)
            || !LegitimateInContext(spans, unit))) {
        unit.Mark = marker.ReasonFor(unit.CodePoint, atDocumentStart);
        // An opener left open on its line reaches into the text after it.
        if (unit.Mark == TUtf8MarkReason::BidiControl && IsBidiOpener(unit.CodePoint)
            && !BidiOpenerClosedOnLine(spans, start, unit.Length, unit.CodePoint))
            unit.Mark = TUtf8MarkReason::UnterminatedBidi;
    }
    // A letter of another script that imitates a Latin one inside a Latin
    // word.
    if (unit.Mark == TUtf8MarkReason::None && unit.CodePoint >= 0x370 && classes.Has(TMarkClass::LookAlikes)
        && LookAlikeTarget(unit.CodePoint) != 0 && !marker.Allowed(unit.CodePoint)
        && IsLookAlikeInWord(spans, start, unit.Length, unit.CodePoint))
        unit.Mark = TUtf8MarkReason::LookAlike;
    // A character inside a run of mojibake is part of the run's unit.
    if (unit.Marked() && marker.MarksMojibake() && start > 0 && ByteAt(spans, start - 1) >= 0x80) {
        const TMojibakeRun run = MojibakeRunHolding(spans, start);
        if (run.Length > 0 && run.Start < start)
            unit.Mark = TUtf8MarkReason::None;
    }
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
    const std::size_t start = Utf8UnitStart(spans, pos);
    // A character inside a run of mojibake belongs to the run's unit, also
    // one (a no-break space) that would be marked on its own.
    if (marker.MarksMojibake() && start > 0 && ByteAt(spans, start - 1) >= 0x80) {
        const TMojibakeRun run = MojibakeRunHolding(spans, start);
        if (run.Length > 0 && run.Start < start) {
            const TUtf8Unit unit = DecodeUtf8UnitAt(spans, run.Start, marker, context);
            if (unit.Mark == TUtf8MarkReason::Mojibake && unit.Start + unit.Length > start)
                return unit;
        }
    }
    return DecodeUtf8UnitAt(spans, start, marker, context);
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
