// What is marked, in either mode: byte by byte against the configured set
// (Bytes) or character by character (UTF-8). Painting, Prev and Next,
// "Marked k of n", the status line, the inventory and the fixes all ask this
// object, so none of them needs to know which mode is on.
//
// A unit is what the mode marks as one: a byte in Bytes mode, a character
// or a maximal invalid subpart in UTF-8 mode. Positions found are always
// the first byte of a unit.
#pragma once

#include "byteclassscan.h"
#include "charnames.h"
#include "documentspans.h"
#include "encodingguess.h"
#include "fixall.h"
#include "markedcounts.h"
#include "substitutions.h"
#include "utf8decoder.h"
#include "utf8markedcounts.h"

#include <compare>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The value that units share, by which the inventory groups them and fix
// all finds them: a byte value (Bytes mode) or a character or kind of
// invalid subpart (UTF-8 mode).
struct TMarkValue {
    bool IsByte = true;
    std::uint8_t Byte = 0;
    TUtf8Value Char;

    static TMarkValue OfByte(std::uint8_t byte) { return {true, byte, {}}; }
    static TMarkValue OfChar(TUtf8Value value) { return {false, 0, value}; }
    // One number per value, for item data and back.
    std::uint64_t Key() const;
    static TMarkValue FromKey(std::uint64_t key);
    auto operator<=>(const TMarkValue &) const = default;
};

// The unit that holds a position.
struct TMarkUnit {
    std::size_t Start = 0;
    std::size_t Length = 0;  // 0: no unit (past the end)
    bool Marked = false;
    TMarkValue Value;
    TUtf8MarkReason Reason = TUtf8MarkReason::None;  // UTF-8 mode
};

class TMarkingMode {
public:
    TMarkingMode();
    ~TMarkingMode();

    TEncoding Encoding() const { return FEncoding; }
    // "character" or "byte", for messages.
    const char *UnitNoun() const { return FEncoding == TEncoding::Utf8 ? "character" : "byte"; }
    // The settings; each takes effect at the next Rebuild.
    void SetEncoding(TEncoding encoding);
    void SetMarkedBytes(const TByteSet &set);
    void SetUtf8Options(TMarkClasses classes, std::vector<char32_t> allow);
    void SetSubstitutions(TSubstitutions table)
    {
        FSubstitutions = std::make_shared<const TSubstitutions>(std::move(table));
    }
    // A table shared with other modes (the command line's, one per file).
    void SetSubstitutions(std::shared_ptr<const TSubstitutions> table) { FSubstitutions = std::move(table); }
    // The encoding the document was detected in: when the guess is sure
    // and names a single-byte code page, Bytes mode names bytes through it
    // ("0xE9 CYRILLIC SMALL LETTER SHCHA in Windows-1251"); otherwise as
    // Windows-1252 and Latin-1 read them. Takes effect at once.
    void SetDetectedEncoding(const TEncodingGuess &guess);
    // "Allow this value": the value is no longer marked until the program
    // ends. Invalid UTF-8 and runs of mojibake cannot be allowed (false).
    bool AllowForSession(const TMarkValue &value);
    static bool CanAllow(const TMarkValue &value)
    {
        return value.IsByte || (value.Char.Invalid == TInvalidUtf8::None && !value.Char.Mojibake);
    }

    // Takes the settings in without counting (a reader of pieces, such as
    // the command line, keeps no counts); Rebuild does this too.
    void UpdateRules();
    // Counts again for the current settings; call after any setting changed.
    void Rebuild(const TDocumentSpans &spans);
    // The same in steps, for a large document: the rules apply at once,
    // the counts (Total, IndexAt) once CountsComplete. An edit meanwhile
    // starts the counting again.
    void BeginRebuild(const TDocumentSpans &spans);
    // Counts about `bytes` more bytes; returns the bytes counted so far.
    std::size_t RebuildMore(const TDocumentSpans &spans, std::size_t bytes);
    bool CountsComplete() const;
    // Bytes [pos, pos + oldCount) became newCount bytes.
    void Edit(const TDocumentSpans &spans, std::size_t pos, std::size_t oldCount, std::size_t newCount);

    // n of "Marked k of n", and k for the unit at pos (0 when not marked).
    std::uint64_t Total() const;
    std::uint64_t IndexAt(const TDocumentSpans &spans, std::size_t pos) const;

    TMarkUnit UnitAt(const TDocumentSpans &spans, std::size_t pos) const;
    // The start of the unit that holds pos (below the size): a character's
    // first byte, or in UTF-8 mode a run of mojibake's; a piece of the
    // document cut there leaves every unit whole.
    std::size_t UnitStartHolding(const TDocumentSpans &spans, std::size_t pos) const;
    // The first unit start at or after pos (pos itself when it starts one).
    std::size_t UnitStartAtOrAfter(const TDocumentSpans &spans, std::size_t pos) const;
    // The first marked unit that starts at or after from (a from inside a
    // unit skips it), or of the value only; -1 if none.
    std::ptrdiff_t FindNext(const TDocumentSpans &spans, std::size_t from,
                            const std::optional<TMarkValue> &only = std::nullopt) const;
    // The last marked unit that starts before the unit at pos; -1 if none.
    std::ptrdiff_t FindPrevious(const TDocumentSpans &spans, std::size_t pos,
                                const std::optional<TMarkValue> &only = std::nullopt) const;
    // The 1-based column of pos on the line starting at lineStart, counting
    // units: bytes in Bytes mode, characters in UTF-8 mode.
    std::uint64_t Column(const TDocumentSpans &spans, std::size_t lineStart, std::size_t pos) const;

    // "U+2014 EM DASH (E2 80 94)", "invalid: overlong form (C0)", or in
    // Bytes mode "0x93 LEFT DOUBLE QUOTATION MARK in Windows-1252" (see
    // SetDetectedEncoding).
    std::string Describe(const TDocumentSpans &spans, const TMarkUnit &unit) const;
    // The value's name for the inventory: "U+00A0 NO-BREAK SPACE", "invalid:
    // stray continuation byte", "0x93 ...".
    std::string ValueName(const TMarkValue &value) const;
    // The class of the marked unit ("bidi", "lookalikes", ...; in Bytes
    // mode "controls" below 0x80, else "nonascii"); "" when it is not
    // marked.
    const char *ClassName(const TMarkUnit &unit) const;
    // Why the unit is marked, for tool tips; "" when it is not.
    std::string ReasonText(const TMarkUnit &unit) const;

    // Bytes mode: the valid UTF-8 character of two or more bytes that holds
    // the byte at pos, which fixes leave whole; Length 0 when there is none
    // and in UTF-8 mode.
    TUtf8Unit WholeCharacterAt(const TDocumentSpans &spans, std::size_t pos) const;
    // "part of U+00A0 NO-BREAK SPACE (C2 A0)" for such a byte; "" otherwise.
    std::string WholeCharacterNote(const TDocumentSpans &spans, std::size_t pos) const;

    // The replacement text of the value, if [Substitutions] has one.
    const std::string *Substitution(const TMarkValue &value) const;
    // The document with every marked unit of the value replaced, in one pass.
    TFixAllResult FixAll(const TDocumentSpans &spans, const TMarkValue &value, std::string_view replacement) const;

    // ---- Pieces of a document read front to back (the command line's blocks).
    // None of these needs Rebuild's counts; context tells whether the spans
    // begin the document (a byte-order mark there is not marked).

    // Where the work on the spans stops so that only whole units lie before
    // it: the end when atEnd, otherwise the start of the last unit (at least
    // one byte is kept, since the next piece may complete a character or
    // tell whether a CR ends a line).
    std::size_t CutBeforeLastUnit(const TDocumentSpans &spans, bool atEnd) const;
    // The first marked unit that starts in [from, to), decoded with the
    // bytes that follow it; Length 0 when there is none.
    TMarkUnit FindMarkedUnit(const TDocumentSpans &spans, std::size_t from, std::size_t to,
                             TUtf8Context context) const;
    // The number of marked units that start in [from, to), from being a
    // unit start.
    std::size_t CountMarked(const TDocumentSpans &spans, std::size_t from, std::size_t to,
                            TUtf8Context context) const;
    // The range of the spans with every marked unit that has a substitution
    // replaced, written into output (an earlier result's memory is reused);
    // the bytes around the range are context.
    TFixAllResult FixAllWithTable(const TDocumentSpans &spans, TUtf8Context context, TByteBuffer output,
                                  TFixRange range = {}) const;

    // The UTF-8 marker of the current rules (also while in Bytes mode).
    const TUtf8Marker &Marker() const { return *FMarker; }
    const TByteSet &MarkedBytes() const { return FBytes; }

private:
    std::ptrdiff_t FindNextUtf8Value(const TDocumentSpans &spans, std::size_t from, const TUtf8Value &value) const;
    std::ptrdiff_t FindPreviousUtf8Value(const TDocumentSpans &spans, std::size_t to, const TUtf8Value &value) const;

    TEncoding FEncoding = TEncoding::Bytes;
    TByteSet FConfiguredBytes{};
    TByteSet FBytes{};  // the configured set less the bytes allowed for the session
    TMarkClasses FClasses = DefaultMarkClasses;
    std::vector<char32_t> FAllow;  // configured and allowed for the session
    std::unique_ptr<TUtf8Marker> FMarker;
    std::shared_ptr<const TSubstitutions> FSubstitutions = std::make_shared<const TSubstitutions>();
    TByteCodePage FByteCodePage;  // Bytes mode's names; none: Windows-1252 and Latin-1
    TMarkedCounts FByteCounts;
    TUtf8MarkedCounts FUtf8Counts;
};
