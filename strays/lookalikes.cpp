/*
 * Builds once, on first use, a sorted list pairing each letter of several non-Latin scripts with
 * the ASCII letter that ICU's spoof checker gives as its one-character skeleton. Alongside it go a
 * bit per code point below U+10000 and a flag per block of 64 code points, for quick tests. The
 * exported functions answer from that list. IsLookAlikeInWord decodes outward from a candidate
 * letter, at most 256 bytes each way, and judges the word by counting its letters per script.
 */
#include "lookalikes.h"

#include "utf8decoder.h"
#include "utf8sequence.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <unicode/uchar.h>
#include <unicode/uscript.h>
#include <unicode/uset.h>
#include <unicode/uspoof.h>
#include <unicode/utf16.h>

namespace {

// Every letter of the scripts with Latin look-alikes whose skeleton is one
// Latin letter, with that letter, sorted by code point.
class TLookAlikeTable {
public:
    TLookAlikeTable()
    {
        // A failure in opening the checker or applying the pattern leaves status failed, which
        // ends the loops and makes the constructor throw once both ICU objects are closed; a
        // failed skeleton uses its own status and only skips that character.
        UErrorCode status = U_ZERO_ERROR;
        USpoofChecker *checker = uspoof_open(&status);
        USet *letters = uset_openEmpty();
        const std::u16string pattern = u"[[\\p{L}&[\\p{sc=Cyrl}\\p{sc=Grek}\\p{sc=Armn}\\p{sc=Cher}\\p{sc=Copt}"
                                       u"\\p{sc=Geor}\\p{sc=Lisu}\\p{sc=Vai}\\p{sc=Tfng}]]]";
        uset_applyPattern(letters, pattern.c_str(), std::int32_t(pattern.size()), 0, &status);
        for (std::int32_t i = 0, count = uset_getItemCount(letters); i < count && U_SUCCESS(status); ++i) {
            UChar32 first = 0, last = 0;
            // A nonzero result is the length of a string item of the set rather than a range of
            // code points, so it is skipped.
            if (uset_getItem(letters, i, &first, &last, nullptr, 0, &status) != 0)
                continue;
            for (UChar32 c = first; c <= last && U_SUCCESS(status); ++c) {
                UChar text[2];
                std::int32_t length = 0;
                U16_APPEND_UNSAFE(text, length, c);
                UChar skeleton[8];
                UErrorCode skeletonStatus = U_ZERO_ERROR;
                const std::int32_t size = uspoof_getSkeleton(checker, 0, text, length, skeleton, 8, &skeletonStatus);
                // A skeleton of one Latin letter: a letter that shows as it.
                if (U_SUCCESS(skeletonStatus) && size == 1 && skeleton[0] < 0x80 && IsAsciiLetter(std::uint8_t(skeleton[0])))
                    FTargets.emplace_back(char32_t(c), char32_t(skeleton[0]));
            }
        }
        uset_close(letters);
        uspoof_close(checker);
        if (U_FAILURE(status))
            throw std::runtime_error(std::string("Look-alike data is not available: ") + u_errorName(status));
        // Target binary-searches the sorted pairs; the bits are filled only for code points below
        // U+10000, the block flags for every entry.
        std::sort(FTargets.begin(), FTargets.end());
        for (const auto &[c, target] : FTargets) {
            if (c < 0x10000)
                FHas[c >> 6] |= std::uint64_t(1) << (c & 63);
            FBlocks[c >> 6] = true;
        }
    }

    char32_t Target(char32_t c) const
    {
        // Most characters have none: a bit per code point answers them.
        if (c < 0x10000 && !((FHas[c >> 6] >> (c & 63)) & 1))
            return 0;
        // Code points from U+10000 up always reach this search; the pair (c, 0) sorts before any
        // entry for c, so lower_bound lands on c's entry if there is one.
        const auto found = std::lower_bound(FTargets.begin(), FTargets.end(), std::make_pair(c, char32_t(0)));
        return found != FTargets.end() && found->first == c ? found->second : 0;
    }

    const std::uint64_t *Bits() const { return FHas.data(); }

    bool AnyInBlock(std::uint32_t block) const { return block < FBlocks.size() && FBlocks[block]; }

private:
    std::vector<std::pair<char32_t, char32_t>> FTargets;
    std::vector<bool> FBlocks = std::vector<bool>(0x110000 / 64);
    std::vector<std::uint64_t> FHas = std::vector<std::uint64_t>(0x10000 / 64);
};

const TLookAlikeTable &Table()
{
    // A local static is built once; if the constructor throws, the exception reaches the caller
    // and a later call tries again.
    static const TLookAlikeTable table;
    return table;
}

using TChar = TUtf8Char;


bool IsWordCharacter(const TChar &c)
{
    return c.Ok && (U_GET_GC_MASK(UChar32(c.C)) & (U_GC_L_MASK | U_GC_M_MASK));
}

UScriptCode ScriptOf(char32_t c)
{
    UErrorCode status = U_ZERO_ERROR;
    const UScriptCode script = uscript_getScript(UChar32(c), &status);
    return U_SUCCESS(status) ? script : USCRIPT_INVALID_CODE;
}

// The letters of the word by script.
struct TWordScripts {
    int Ascii = 0;
    int Latin = 0;
    int Same = 0;   // of the look-alike's script
    int Other = 0;  // of any third script

    void Count(char32_t c, UScriptCode lookAlikeScript)
    {
        // Marks extend the word but are not counted; Common and Inherited letters never count as a
        // third script.
        if (!(U_GET_GC_MASK(UChar32(c)) & U_GC_L_MASK))
            return;
        const UScriptCode script = ScriptOf(c);
        Ascii += c < 0x80;
        Latin += script == USCRIPT_LATIN;
        Same += script == lookAlikeScript;
        Other += script != USCRIPT_LATIN && script != lookAlikeScript && script != USCRIPT_COMMON
                 && script != USCRIPT_INHERITED;
    }
};

constexpr std::size_t WordReach = 256;

} // namespace

bool LookAlikeInBlock(std::uint32_t block)
{
    return Table().AnyInBlock(block);
}

const std::uint64_t *LookAlikeBits()
{
    return Table().Bits();
}

char32_t LookAlikeTarget(char32_t codePoint)
{
    // Code points below U+0370 answer 0 without consulting, or building, the table.
    return codePoint < 0x370 ? 0 : Table().Target(codePoint);
}

const std::string *LookAlikeText(char32_t codePoint)
{
    static const std::array<std::string, 128> texts = [] {
        std::array<std::string, 128> all;
        for (std::size_t c = 0; c < all.size(); ++c)
            all[c] = std::string(1, char(c));
        return all;
    }();
    const char32_t letter = LookAlikeTarget(codePoint);
    return letter != 0 ? &texts[letter] : nullptr;
}

bool IsLookAlikeInWord(const TDocumentSpans &spans, std::size_t start, std::size_t length, char32_t codePoint)
{
    const UScriptCode script = ScriptOf(codePoint);
    TWordScripts word;
    word.Count(codePoint, script);
    // Example: for "pаypal" with the Cyrillic letter at start 1, length 2, the letter counts once
    // as Same, the backward scan adds p and the forward scan y, p, a, l, giving Ascii 5, Latin 5,
    // Same 1, Other 0, so the letter is judged a look-alike.
    const std::size_t low = start > WordReach ? start - WordReach : 0;
    for (std::size_t pos = start; pos > low;) {
        const TChar c = Utf8CharBefore(spans, pos);
        // The character decoded backward must end exactly at pos; one that does not, such as a
        // broken sequence, ends the word.
        if (c.End != pos || !IsWordCharacter(c))
            break;
        word.Count(c.C, script);
        pos = c.Start;
    }
    const std::size_t high = start + length + WordReach;
    for (std::size_t pos = start + length; pos < high;) {
        const TChar c = Utf8CharAt(spans, pos);
        if (!IsWordCharacter(c))
            break;
        word.Count(c.C, script);
        pos = c.End;
    }
    // Requiring more Latin than same-script letters keeps a mostly Cyrillic word with a single
    // ASCII letter unmarked.
    return word.Ascii > 0 && word.Other == 0 && word.Latin > word.Same;
}
