#include "mojibake.h"

#include "encodingguess.h"
#include "utf8conversion.h"
#include "utf8decoder.h"
#include "utf8sequence.h"

#include <algorithm>
#include <array>
#include <deque>
#include <mutex>
#include <optional>
#include <unordered_map>

#include <unicode/uchar.h>
#include <unicode/uscript.h>
#include <unicode/utf8.h>

namespace {

// The code pages a run is read back through, in the order they are tried:
// the first that repairs a run names it.
constexpr std::array<const char *, 12> kCodePages = {
    "windows-1252", "ISO-8859-1",   "windows-1250", "windows-1251", "ISO-8859-15", "ISO-8859-2",
    "windows-1253", "windows-1254", "windows-1257", "KOI8-R",       "macintosh",   "IBM437"};
constexpr std::size_t kPages = kCodePages.size();
// Code pages whose characters count as plausible text too (Hebrew, Arabic,
// Vietnamese, the ISO Cyrillic and Greek pages).
constexpr std::array<const char *, 5> kMoreRepertoires = {"windows-1255", "windows-1256", "windows-1258",
                                                          "ISO-8859-5", "ISO-8859-7"};
constexpr char32_t kBmp = 0x10000;
constexpr std::size_t kLayers = 3;

using TPageMask = std::uint16_t;
static_assert(kPages <= 16);

// The code pages' bytes 80..FF as ICU's converters read them.
class TCodePages {
public:
    TCodePages() : FLead(kBmp), FContinuation(kBmp), FRepertoire(kBmp)
    {
        for (auto &bytes : FByteOf)
            bytes.assign(kBmp, 0);
        for (std::size_t page = 0; page < kPages; ++page) {
            const TUtf8Conversion conversion(kCodePages[page]);
            FNames[page] = DisplayEncodingName(kCodePages[page]);
            for (unsigned byte = 0x80; byte < 0x100; ++byte) {
                FText[page][byte - 0x80] = conversion.CharacterOf(std::uint8_t(byte));
                const char32_t c = SingleCharacter(FText[page][byte - 0x80]);
                if (c < 0x80 || c >= kBmp)
                    continue;
                FByteOf[page][c] = std::uint8_t(byte);
                FRepertoire[c] = true;
                if (byte < 0xC0)
                    FContinuation[c] |= TPageMask(1u << page);
                else if (byte >= 0xC2 && byte <= 0xF4)
                    FLead[c] |= TPageMask(1u << page);
            }
        }
        for (char32_t c = 0; c < kBmp; ++c) {
            FLeadBits[c >> 6] |= std::uint64_t(FLead[c] != 0) << (c & 63);
            FContinuationBits[c >> 6] |= std::uint64_t(FContinuation[c] != 0) << (c & 63);
        }
        for (const char *name : kMoreRepertoires) {
            const TUtf8Conversion conversion(name);
            for (unsigned byte = 0x80; byte < 0x100; ++byte) {
                const char32_t c = SingleCharacter(conversion.CharacterOf(std::uint8_t(byte)));
                if (c >= 0x80 && c < kBmp)
                    FRepertoire[c] = true;
            }
        }
    }

    TPageMask LeadPages(char32_t c) const { return c < kBmp ? FLead[c] : 0; }
    // Bit c: some code page reads a lead byte (a continuation byte) as c.
    const std::uint64_t *LeadBits() const { return FLeadBits.data(); }
    const std::uint64_t *ContinuationBits() const { return FContinuationBits.data(); }
    TPageMask ContinuationPages(char32_t c) const { return c < kBmp ? FContinuation[c] : 0; }
    bool InRepertoire(char32_t c) const { return c < kBmp && FRepertoire[c]; }
    // The byte the page reads as c, or -1.
    int ByteOf(std::size_t page, char32_t c) const
    {
        const std::uint8_t byte = c < kBmp ? FByteOf[page][c] : 0;
        return byte ? byte : -1;
    }
    // The UTF-8 of the page's reading of a byte from 80 up.
    const std::string &Text(std::size_t page, std::uint8_t byte) const { return FText[page][byte - 0x80]; }
    const std::string &Name(std::size_t page) const { return FNames[page]; }

private:
    static char32_t SingleCharacter(const std::string &text)
    {
        if (text.empty())
            return 0;
        const TUtf8Sequence sequence =
            DecodeUtf8Sequence(reinterpret_cast<const std::uint8_t *>(text.data()), text.size());
        return sequence.Invalid == TInvalidUtf8::None && sequence.Length == text.size() ? sequence.CodePoint : 0;
    }

    std::vector<TPageMask> FLead;
    std::vector<TPageMask> FContinuation;
    std::vector<bool> FRepertoire;
    // By code point: the byte from 80 up that the page reads as it, or 0.
    std::array<std::uint64_t, kBmp / 64> FLeadBits{};
    std::array<std::uint64_t, kBmp / 64> FContinuationBits{};
    std::array<std::vector<std::uint8_t>, kPages> FByteOf;
    std::array<std::array<std::string, 128>, kPages> FText;
    std::array<std::string, kPages> FNames;
};

const TCodePages &CodePages()
{
    static const TCodePages pages;
    return pages;
}

bool IsLetter(char32_t c)
{
    return U_GET_GC_MASK(UChar32(c)) & U_GC_L_MASK;
}

bool IsLetterOrMark(char32_t c)
{
    return U_GET_GC_MASK(UChar32(c)) & (U_GC_L_MASK | U_GC_M_MASK);
}

// Whether text plausibly holds the character that a repair gives. A layer
// under others may hold C1 controls: a code page's undefined bytes read as
// them (ICU's reading), and the next layer reads them back.
bool PlausibleRepair(char32_t c, bool underAnother = false)
{
    const UChar32 u = UChar32(c);
    if (c <= 0x9F)
        return underAnother && c >= 0x80;
    if (c == 0xFEFF || (c >= 0x200B && c <= 0x200F))
        return true;
    const std::uint32_t category = U_GET_GC_MASK(u);
    if (category & (U_GC_CN_MASK | U_GC_CO_MASK | U_GC_CS_MASK | U_GC_CC_MASK | U_GC_CF_MASK))
        return false;
    if (u_hasBinaryProperty(u, UCHAR_NONCHARACTER_CODE_POINT))
        return false;
    if (CodePages().InRepertoire(c))
        return true;
    if (c < 0x800)
        return false;
    const int decomposition = u_getIntPropertyValue(u, UCHAR_DECOMPOSITION_TYPE);
    if (decomposition == U_DT_INITIAL || decomposition == U_DT_MEDIAL || decomposition == U_DT_FINAL
        || decomposition == U_DT_ISOLATED)
        return false;
    if (c >= kBmp)
        return category & (U_GC_L_MASK | U_GC_SO_MASK);
    return category & (U_GC_L_MASK | U_GC_M_MASK | U_GC_N_MASK | U_GC_P_MASK | U_GC_S_MASK | U_GC_ZS_MASK);
}

// The script a letter is counted in: Japanese and Korean text mix Han with
// their own letters.
UScriptCode ScriptGroup(char32_t c)
{
    UErrorCode status = U_ZERO_ERROR;
    const UScriptCode script = uscript_getScript(UChar32(c), &status);
    if (U_FAILURE(status))
        return USCRIPT_INVALID_CODE;
    switch (script) {
    case USCRIPT_HIRAGANA:
    case USCRIPT_KATAKANA:
    case USCRIPT_HANGUL:
    case USCRIPT_BOPOMOFO: return USCRIPT_HAN;
    default: return script;
    }
}

// One character of a run being read: its code point (0 for invalid bytes)
// and its bytes' place.
struct TRunChar {
    char32_t C = 0;
    std::size_t Start = 0;
    std::size_t End = 0;
};

// The characters in the order given, read back through the page into UTF-8
// characters, all of them or as many as make whole characters from the
// first (greedy); the decoded text and the number of characters taken.
struct TLayer {
    std::string Bytes;      // the bytes read back: the repaired text's UTF-8
    std::size_t Taken = 0;  // characters of the run read
    std::size_t RunBytes = 0;
};

TLayer ReadBack(const std::vector<char32_t> &chars, std::size_t from, std::size_t page,
                const std::vector<std::size_t> *sizes = nullptr)
{
    const TCodePages &pages = CodePages();
    TLayer layer;
    std::size_t j = from;
    while (j < chars.size()) {
        const int lead = pages.ByteOf(page, chars[j]);
        if (lead < 0xC2 || lead > 0xF4)
            break;
        const std::size_t trailing = lead < 0xE0 ? 1 : lead < 0xF0 ? 2 : 3;
        if (j + trailing >= chars.size())
            break;
        std::uint8_t sequence[4] = {std::uint8_t(lead)};
        bool continuation = true;
        for (std::size_t k = 1; k <= trailing && continuation; ++k) {
            const int byte = pages.ByteOf(page, chars[j + k]);
            continuation = byte >= 0x80 && byte < 0xC0;
            sequence[k] = std::uint8_t(byte);
        }
        if (!continuation)
            break;
        const TUtf8Sequence decoded = DecodeUtf8Sequence(sequence, trailing + 1);
        if (decoded.Invalid != TInvalidUtf8::None || decoded.Length != trailing + 1
            || !PlausibleRepair(decoded.CodePoint, true))
            break;
        std::size_t runBytes = 0;
        if (sizes) {
            for (std::size_t k = 0; k <= trailing; ++k)
                runBytes += (*sizes)[j + k];
            if (layer.RunBytes + runBytes > MojibakeRunLimit)
                break;
        }
        layer.RunBytes += runBytes;
        layer.Bytes.append(reinterpret_cast<const char *>(sequence), trailing + 1);
        j += trailing + 1;
    }
    layer.Taken = j - from;
    return layer;
}

std::vector<char32_t> CodePointsOf(std::string_view text)
{
    std::vector<char32_t> chars;
    for (std::size_t at = 0; at < text.size();) {
        const TUtf8Sequence sequence =
            DecodeUtf8Sequence(reinterpret_cast<const std::uint8_t *>(text.data()) + at, text.size() - at);
        chars.push_back(sequence.Invalid == TInvalidUtf8::None ? sequence.CodePoint : 0);
        at += sequence.Length;
    }
    return chars;
}

// The one script of the letters (USCRIPT_COMMON when there are none), or
// USCRIPT_INVALID_CODE when they mix scripts.
UScriptCode ScriptOfLetters(const std::vector<char32_t> &chars)
{
    UScriptCode seen = USCRIPT_COMMON;
    for (const char32_t c : chars) {
        if (!IsLetter(c))
            continue;
        const UScriptCode script = ScriptGroup(c);
        if (script == USCRIPT_COMMON || script == USCRIPT_INHERITED)
            continue;
        if (seen != USCRIPT_COMMON && seen != script)
            return USCRIPT_INVALID_CODE;
        seen = script;
    }
    return seen;
}

bool OneScript(std::string_view text)
{
    return ScriptOfLetters(CodePointsOf(text)) != USCRIPT_INVALID_CODE;
}

// The text read back through the page gives the text again: ICU's own
// reading of each byte.
bool RoundTrips(std::string_view text, const std::string &bytes, std::size_t page)
{
    std::string again;
    for (const char byte : bytes)
        again += CodePages().Text(page, std::uint8_t(byte));
    return again == text;
}

// One layer undone: the whole text read back through the first code page
// that takes all of it, or nothing.
std::optional<std::pair<std::string, std::size_t>> UndoLayer(std::string_view text)
{
    const std::vector<char32_t> chars = CodePointsOf(text);
    for (std::size_t page = 0; page < kPages; ++page) {
        TLayer layer = ReadBack(chars, 0, page);
        if (layer.Taken == chars.size() && layer.Taken > 0 && OneScript(layer.Bytes)
            && RoundTrips(text, layer.Bytes, page))
            return std::make_pair(std::move(layer.Bytes), page);
    }
    return std::nullopt;
}

// Whether every white space among chars[from, to), read through the page
// as UTF-8 sequences, is the second byte of a two-byte sequence.
bool SpacesInTwoByteCharacters(const std::vector<char32_t> &chars, std::size_t from, std::size_t to, std::size_t page)
{
    for (std::size_t j = from; j < to;) {
        const int lead = CodePages().ByteOf(page, chars[j]);
        const std::size_t length = lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        for (std::size_t k = j; k < j + length && k < to; ++k)
            if (u_isUWhiteSpace(UChar32(chars[k])) && !(length == 2 && k == j + 1))
                return false;
        j += length;
    }
    return true;
}

// The characters of a stretch as RunEnd reads them.
struct TStretch {
    std::vector<TRunChar> Chars;
    std::vector<char32_t> CodePoints;
    std::vector<std::size_t> Sizes;
};

// The characters of the stretch of non-ASCII characters around pos, from
// its start up to a bound past pos; none when its start lies beyond reach.
TStretch StretchAround(const TDocumentSpans &spans, std::size_t pos)
{
    std::size_t begin = pos;
    while (begin > 0 && ByteAt(spans, begin - 1) >= 0x80) {
        if (pos - begin >= MojibakeStretchReach)
            return {};
        --begin;
    }
    TStretch stretch;
    const std::size_t size = TotalSize(spans);
    const std::size_t bound = std::min(size, pos + MojibakeRunLimit + 8);
    for (std::size_t at = begin; at < bound && ByteAt(spans, at) >= 0x80;) {
        const TUtf8Char c = Utf8CharAt(spans, at);
        stretch.Chars.push_back({c.Ok ? c.C : 0, c.Start, c.End});
        stretch.CodePoints.push_back(c.Ok ? c.C : 0);
        stretch.Sizes.push_back(c.End - c.Start);
        at = c.End;
    }
    return stretch;
}

std::string BytesOf(const TDocumentSpans &spans, std::size_t from, std::size_t to)
{
    std::string bytes;
    bytes.reserve(to - from);
    for (std::size_t at = from; at < to; ++at)
        bytes += char(ByteAt(spans, at));
    return bytes;
}

// The run that begins at chars[i], if one does: its end (an index). The
// character before it stands in a run when leftInRun.
std::size_t RunEnd(const TDocumentSpans &spans, const TStretch &stretch, std::size_t i, bool leftInRun)
{
    const TCodePages &pages = CodePages();
    const std::vector<TRunChar> &chars = stretch.Chars;
    const std::vector<char32_t> &codePoints = stretch.CodePoints;
    const std::vector<std::size_t> &sizes = stretch.Sizes;
    if (i + 1 >= chars.size() || !MayBeginMojibakePair(chars[i].C, chars[i + 1].C))
        return i;
    if (i > 0 && !leftInRun && IsLetterOrMark(chars[i - 1].C))
        return i;
    for (std::size_t page = 0; page < kPages; ++page) {
        if (!((pages.LeadPages(chars[i].C) >> page) & 1))
            continue;
        const TLayer layer = ReadBack(codePoints, i, page, &sizes);
        if (layer.Taken == 0)
            continue;
        const std::size_t end = i + layer.Taken;
        // A run cut by the length bound goes on with the next run.
        const bool cut = end < chars.size() && ReadBack(codePoints, end, page).Taken > 0;
        if (end < chars.size() && !cut && IsLetterOrMark(chars[end].C))
            continue;
        // Box drawing and symbols alone stay: the run or its repair holds
        // a letter.
        bool letter = false;
        for (std::size_t k = i; k < end && !letter; ++k)
            letter = IsLetter(chars[k].C);
        for (const char32_t c : CodePointsOf(layer.Bytes))
            letter = letter || IsLetter(c);
        if (!letter)
            continue;
        const std::string run = BytesOf(spans, chars[i].Start, chars[end - 1].End);
        const TMojibakeRepair repair = RepairMojibake(run);
        if (!repair.Ok())
            continue;
        // A run of letters alone is weaker evidence ("её" would read as
        // "ţ"): its repair must be letters of the code pages, in the run's
        // own script. So is a dash or a symbol before a letter that repairs
        // to one letter of another script ("—é" would read as "ю").
        const std::vector<char32_t> runChars(codePoints.begin() + std::ptrdiff_t(i),
                                             codePoints.begin() + std::ptrdiff_t(end));
        const std::vector<char32_t> repaired = CodePointsOf(repair.Text);
        const UScriptCode runScript = ScriptOfLetters(runChars);
        const UScriptCode repairScript = ScriptOfLetters(repaired);
        const bool sameScript =
            runScript == repairScript || runScript == USCRIPT_COMMON || repairScript == USCRIPT_COMMON;
        if (std::all_of(runChars.begin(), runChars.end(), IsLetter)
            && (repairScript != runScript || !std::all_of(repaired.begin(), repaired.end(), [&](char32_t c) {
                    return IsLetter(c) && pages.InRepertoire(c);
                })))
            continue;
        if (!IsLetter(runChars.front()) && repaired.size() == 1 && !sameScript)
            continue;
        // A space in a run is only the second byte of a two-byte character
        // ("Ã" and a no-break space for "à"), not part of a longer one
        // ("ë", a no-break space and "¤" would read as "려").
        if (!SpacesInTwoByteCharacters(codePoints, i, end, page))
            continue;
        return end;
    }
    return i;
}

// The run of the stretch that holds pos, or begins at it when `begins`.
TMojibakeRun FindRun(const TDocumentSpans &spans, std::size_t pos, bool begins)
{
    if (pos >= TotalSize(spans) || ByteAt(spans, pos) < 0x80)
        return {};
    const TStretch stretch = StretchAround(spans, pos);
    const std::vector<TRunChar> &chars = stretch.Chars;
    bool leftInRun = false;
    for (std::size_t i = 0; i < chars.size() && chars[i].Start <= pos;) {
        const std::size_t end = RunEnd(spans, stretch, i, leftInRun);
        if (end == i) {
            leftInRun = false;
            ++i;
            continue;
        }
        const TMojibakeRun run{chars[i].Start, chars[end - 1].End - chars[i].Start};
        if (begins ? run.Start == pos : pos < run.Start + run.Length)
            return run;
        leftInRun = true;
        i = end;
    }
    return {};
}

std::string KindOf(const TMojibakeRepair &repair)
{
    std::string pages;
    for (const std::string &page : repair.CodePages)
        if (pages.find(page) == std::string::npos)
            pages += (pages.empty() ? "" : " + ") + page;
    std::string kind = pages + " mojibake";
    if (repair.CodePages.size() > 1)
        kind += " (" + std::to_string(repair.CodePages.size()) + " layers)";
    return kind;
}

class TMojibakeEntries {
public:
    std::uint32_t Id(std::string_view run)
    {
        const std::lock_guard<std::mutex> lock(FMutex);
        const auto found = FIds.find(std::string(run));
        if (found != FIds.end())
            return found->second;
        TMojibakeEntry entry;
        entry.Run = std::string(run);
        TMojibakeRepair repair = RepairMojibake(run);
        entry.Repair = repair.Text;
        entry.Kind = KindOf(repair);
        entry.Name = entry.Kind + ": " + entry.Run + " \u2192 " + entry.Repair;
        entry.CodePages = std::move(repair.CodePages);
        FEntries.push_back(std::move(entry));
        const std::uint32_t id = std::uint32_t(FEntries.size() - 1);
        FIds.emplace(std::string(run), id);
        return id;
    }
    const TMojibakeEntry &Entry(std::uint32_t id)
    {
        const std::lock_guard<std::mutex> lock(FMutex);
        static const TMojibakeEntry none;
        return id < FEntries.size() ? FEntries[id] : none;
    }

private:
    std::mutex FMutex;
    std::deque<TMojibakeEntry> FEntries;
    std::unordered_map<std::string, std::uint32_t> FIds;
};

TMojibakeEntries &Entries()
{
    static TMojibakeEntries entries;
    return entries;
}

} // namespace

bool MayBeginMojibake(char32_t codePoint)
{
    return CodePages().LeadPages(codePoint) != 0;
}

const std::uint64_t *MojibakeLeadBits()
{
    return CodePages().LeadBits();
}

const std::uint64_t *MojibakeContinuationBits()
{
    return CodePages().ContinuationBits();
}

bool MayBeginMojibakePair(char32_t first, char32_t second)
{
    const TCodePages &pages = CodePages();
    return (pages.LeadPages(first) & pages.ContinuationPages(second)) != 0;
}

TMojibakeRun MojibakeRunAt(const TDocumentSpans &spans, std::size_t start)
{
    return FindRun(spans, start, true);
}

TMojibakeRun MojibakeRunHolding(const TDocumentSpans &spans, std::size_t pos)
{
    return FindRun(spans, pos, false);
}

TMojibakeRepair RepairMojibake(std::string_view run)
{
    // The layers undone one after the other; the repair is the deepest
    // whose characters are all plausible as text (no C1 control left).
    TMojibakeRepair repair;
    std::vector<std::string> pages;
    std::string text(run);
    for (std::size_t layer = 0; layer < kLayers; ++layer) {
        auto undone = UndoLayer(text);
        if (!undone)
            break;
        pages.push_back(CodePages().Name(undone->second));
        text = std::move(undone->first);
        const std::vector<char32_t> chars = CodePointsOf(text);
        if (std::all_of(chars.begin(), chars.end(), [](char32_t c) { return c < 0x80 || PlausibleRepair(c); })) {
            repair.CodePages = pages;
            repair.Text = text;
        }
    }
    return repair;
}

std::uint32_t MojibakeId(std::string_view run)
{
    return Entries().Id(run);
}

const TMojibakeEntry &MojibakeEntry(std::uint32_t id)
{
    return Entries().Entry(id);
}
