// Reading a document held as two pieces as UTF-8 units and telling which
// are marked.
//
// A unit is one character (1 to 4 bytes) or one maximal invalid subpart
// (1 to 3 bytes). Every byte that is not a continuation byte (80..BF) starts
// a unit, so a unit is found from any position by looking back at most
// three bytes. A character may straddle the two pieces.
#pragma once

#include "documentspans.h"
#include "utf8rowflags.h"
#include "utf8rules.h"

#include <array>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

// The rules made ready for decoding: the marked ASCII set, a bitmap of the
// non-ASCII code points that are marked, the allowed code points and the
// tables of the vector scans. Build one whenever the rules change; it is
// read-only afterwards and may be shared between threads.
class TUtf8Marker {
public:
    explicit TUtf8Marker(const TUtf8Rules &rules);

    const TUtf8Rules &Rules() const { return FRules; }
    // Why the valid character would be marked (see ClassifyCodePoint), from
    // the tables.
    TUtf8MarkReason ReasonFor(char32_t codePoint, bool atDocumentStart) const;
    // Whether the valid character is marked; the scans' hot test.
    bool IsMarked(char32_t codePoint, bool atDocumentStart) const
    {
        if (codePoint < 0x80)
            return FMarkedAscii.Contains(std::uint8_t(codePoint));
        const bool marked = FMarkAllNonAscii
                            || ((FMarkedBits[codePoint >> 6] >> (codePoint & 63) & 1)
                                && !(codePoint == 0xFEFF && atDocumentStart));
        return marked && (FAllowSorted.empty() || !Allowed(codePoint));
    }
    // Whether runs of mojibake are marked (a unit may then span several
    // characters).
    bool MarksMojibake() const { return FRules.Classes.Has(TMarkClass::Mojibake); }
    // With runs of mojibake marked: whether some code page reads c from a
    // lead byte (it may begin a run) and from a continuation byte (it may
    // follow such a character in one). The scans look further only then.
    bool MayBeginMojibake(char32_t c) const { return FMojibakeLeads && c < 0x10000 && ((FMojibakeLeads[c >> 6] >> (c & 63)) & 1); }
    bool MayContinueMojibake(char32_t c) const
    {
        return FMojibakeContinuations && c < 0x10000 && ((FMojibakeContinuations[c >> 6] >> (c & 63)) & 1);
    }
    // Whether the character may imitate a Latin letter (LookAlikeTarget),
    // with look-alikes marked.
    bool MayLookAlike(char32_t c) const
    {
        return FLookAlikes && (c >= 0x10000 || ((FLookAlikes[c >> 6] >> (c & 63)) & 1));
    }
    // Whether the non-ASCII character is surely unmarked wherever it stands:
    // below QuickLimit, not marked for its properties, unable to begin a run
    // of mojibake and to imitate a Latin letter. The scans' first test, one
    // bit for most characters.
    static constexpr char32_t QuickLimit = 0x20000;
    bool QuicklyUnmarked(char32_t c) const { return c < QuickLimit && !((FQuickBits[c >> 6] >> (c & 63)) & 1); }
    // The same for a character in a word (a run of non-ASCII characters and
    // ASCII letters) that holds no ASCII letter: it imitates none there.
    bool QuicklyUnmarkedOutsideLatinWords(char32_t c) const
    {
        return c < QuickLimit && !((FQuickBitsOutsideLatinWords[c >> 6] >> (c & 63)) & 1);
    }
    // The same reasons by rows of code points, for the vector scan.
    const TUtf8RowTables &RowTables() const { return *FRowTables; }
    // Whether "Allow" lists the code point.
    bool Allowed(char32_t codePoint) const;

    // The bytes whose presence in a block needs a closer look: the marked
    // ASCII bytes and every byte above 127.
    const TByteSet &CandidateBytes() const { return FCandidates; }
    // Lead bytes C2..DF none of whose 64 characters is marked; text made of
    // these and unmarked ASCII is checked 64 bytes at a time.
    const TByteSet &CleanTwoByteLeads() const { return FCleanLeads; }
    // Bytes that always need a closer look in such text: the marked ASCII
    // bytes and every lead byte but the clean two-byte leads.
    const TByteSet &BlockStoppers() const { return FStoppers; }

private:

    TUtf8Rules FRules;
    bool FMarkAllNonAscii = false;
    std::vector<char32_t> FAllowSorted;
    // The tables of the chosen classes, shared by every marker with them.
    std::shared_ptr<const struct TClassTables> FTables;
    // Bit c: the non-ASCII code point c is marked for its properties under
    // the chosen classes.
    const std::uint64_t *FMarkedBits;
    const std::uint64_t *FQuickBits;
    const std::uint64_t *FQuickBitsOutsideLatinWords;
    const TUtf8RowTables *FRowTables;
    // MojibakeLeadBits() and MojibakeContinuationBits() when mojibake is
    // marked, else null.
    const std::uint64_t *FMojibakeLeads = nullptr;
    // LookAlikeBits() when look-alikes are marked, else null.
    const std::uint64_t *FLookAlikes = nullptr;
    const std::uint64_t *FMojibakeContinuations = nullptr;
    TByteSet FMarkedAscii{};
    TByteSet FCandidates{};
    TByteSet FCleanLeads{};
    TByteSet FStoppers{};
};

// One unit of the document. A run of mojibake (Mark Mojibake) is one unit
// of several characters, up to MojibakeRunLimit bytes; its CodePoint holds
// the run's number (MojibakeId), and its first character alone is what
// Utf8CharAt reads there.
struct TUtf8Unit {
    std::size_t Start = 0;
    std::uint8_t Length = 0;           // 1..4, a run up to 255; 0 only past the end
    TInvalidUtf8 Invalid = TInvalidUtf8::None;
    char32_t CodePoint = 0;            // the character when valid, or the run's number
    TUtf8MarkReason Mark = TUtf8MarkReason::None;

    bool Valid() const { return Invalid == TInvalidUtf8::None; }
    bool Marked() const { return Mark != TUtf8MarkReason::None; }
};

// The value a unit stands for, as fix all and the inventory group units:
// a character, or a kind of invalid subpart.
//
// A bidi opener left open on its line is a value of its own, so that the
// inventory lists it apart (and first) and Next steps through those only.
struct TUtf8Value {
    TInvalidUtf8 Invalid = TInvalidUtf8::None;
    char32_t CodePoint = 0;            // when Invalid is None
    bool Unterminated = false;         // see TUtf8MarkReason::UnterminatedBidi
    bool Mojibake = false;             // CodePoint is a run's number (MojibakeId)

    static TUtf8Value Of(const TUtf8Unit &unit)
    {
        return {unit.Invalid, unit.Valid() ? unit.CodePoint : 0, unit.Mark == TUtf8MarkReason::UnterminatedBidi,
                unit.Mark == TUtf8MarkReason::Mojibake};
    }
    auto operator<=>(const TUtf8Value &) const = default;
};

// Where the spans lie in the document: a caller that reads a file in blocks
// passes false for every block but the first, so that a byte-order mark at
// the start of a later block is marked.
struct TUtf8Context {
    bool SpansStartDocument = true;
};

// The unit that begins at start, which must be a unit start (a position
// below the size whose byte is not a continuation byte, or a stray
// continuation byte); bytes past the end of the spans count as missing, so
// a sequence cut by the end is truncated.
TUtf8Unit DecodeUtf8UnitAt(const TDocumentSpans &spans, std::size_t start, const TUtf8Marker &marker,
                           TUtf8Context context = {});
// The unit that contains the position pos (below the size).
TUtf8Unit Utf8UnitContaining(const TDocumentSpans &spans, std::size_t pos, const TUtf8Marker &marker,
                             TUtf8Context context = {});
// The start of the unit that contains pos (below the size).
std::size_t Utf8UnitStart(const TDocumentSpans &spans, std::size_t pos);
// A character around a position, read without marking, for the rules that
// look at neighbours.
struct TUtf8Char {
    char32_t C = 0;
    std::size_t Start = 0;
    std::size_t End = 0;
    bool Ok = false; // a valid character; false at either end or for invalid bytes
};
// The unit that starts at pos (End 0 past the end).
TUtf8Char Utf8CharAt(const TDocumentSpans &spans, std::size_t pos);
// The unit that ends at pos (End 0 at the start).
TUtf8Char Utf8CharBefore(const TDocumentSpans &spans, std::size_t pos);

// The valid character of two to four bytes that holds the byte at pos;
// Length 0 when the byte is ASCII, invalid or past the end. A fix of single
// bytes leaves such characters whole.
TUtf8Unit Utf8CharacterHolding(const TDocumentSpans &spans, std::size_t pos);

// How many bytes at the end of the spans (0..3) are the valid beginning of
// a character that the bytes after them may complete. A caller reading in
// blocks keeps them for the next block and decodes only the rest, except at
// the end of the document.
std::size_t Utf8IncompleteTail(const TDocumentSpans &spans);
