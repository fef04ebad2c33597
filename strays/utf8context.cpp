#include "utf8context.h"

#include "utf8decoder.h"
#include "utf8sequence.h"

#include <algorithm>
#include <array>
#include <bitset>
#include <cstdint>
#include <vector>

#include <unicode/uchar.h>
#include <unicode/uscript.h>
#include <unicode/uset.h>

namespace {

using TScriptSet = std::bitset<USCRIPT_CODE_LIMIT>;

constexpr char32_t Zwsp = 0x200B, Zwnj = 0x200C, Zwj = 0x200D, Lrm = 0x200E, Rlm = 0x200F, Alm = 0x061C;
constexpr char32_t SoftHyphen = 0x00AD;
constexpr char32_t Vs15 = 0xFE0E, Vs16 = 0xFE0F, BlackFlag = 0x1F3F4, CancelTag = 0xE007F;

bool Between(char32_t c, char32_t first, char32_t last)
{
    return c >= first && c <= last;
}

bool IsTag(char32_t c)
{
    return Between(c, 0xE0020, 0xE007E);
}

bool IsNoBreakOrThinSpace(char32_t c)
{
    return c == 0x00A0 || c == 0x202F || c == 0x2007 || c == 0x2009;
}

using TChar = TUtf8Char;


// ----- Properties ----------------------------------------------------------------------------

int Category(char32_t c)
{
    return U_GET_GC_MASK(UChar32(c));
}

bool IsLetterOrMark(char32_t c)
{
    return Category(c) & (U_GC_L_MASK | U_GC_M_MASK);
}

bool IsDigit(char32_t c)
{
    return Category(c) & U_GC_ND_MASK;
}

bool IsVirama(char32_t c)
{
    // Every virama is a mark; the category is the quicker lookup.
    return (Category(c) & U_GC_M_MASK) && u_getCombiningClass(UChar32(c)) == 9;
}

UScriptCode ScriptOf(char32_t c)
{
    UErrorCode status = U_ZERO_ERROR;
    const UScriptCode script = uscript_getScript(UChar32(c), &status);
    return U_SUCCESS(status) ? script : USCRIPT_INVALID_CODE;
}

bool IsRealScript(UScriptCode script)
{
    return script != USCRIPT_COMMON && script != USCRIPT_INHERITED && script != USCRIPT_INVALID_CODE
           && script != USCRIPT_UNKNOWN;
}

// The script of the letter that the character belongs to: a mark of the
// inherited script takes the script of the letter before it.
UScriptCode WritingScriptBefore(const TDocumentSpans &spans, TChar c)
{
    for (int step = 0; step < 4 && c.Ok; ++step) {
        const UScriptCode script = ScriptOf(c.C);
        if (script != USCRIPT_INHERITED)
            return script;
        c = Utf8CharBefore(spans, c.Start);
    }
    return USCRIPT_INVALID_CODE;
}

// The scripts of the members of the sets ICU gives for the property values.
TScriptSet ScriptsWith(std::initializer_list<std::pair<UProperty, int>> values)
{
    TScriptSet scripts;
    UErrorCode status = U_ZERO_ERROR;
    USet *set = uset_openEmpty();
    for (const auto &[property, value] : values) {
        USet *members = uset_openEmpty();
        uset_applyIntPropertyValue(members, property, value, &status);
        uset_addAll(set, members);
        uset_close(members);
    }
    for (std::int32_t i = 0, count = uset_getItemCount(set); i < count && U_SUCCESS(status); ++i) {
        UChar32 first = 0, last = 0;
        if (uset_getItem(set, i, &first, &last, nullptr, 0, &status) == 0)
            for (UChar32 c = first; c <= last; ++c)
                if (const UScriptCode script = ScriptOf(char32_t(c)); IsRealScript(script))
                    scripts.set(std::size_t(script));
    }
    uset_close(set);
    return scripts;
}

// Scripts whose spelling uses the joiners: those that join their letters
// and those with a virama.
const TScriptSet &JoiningScripts()
{
    static const TScriptSet scripts = ScriptsWith({{UCHAR_JOINING_TYPE, U_JT_DUAL_JOINING},
                                                   {UCHAR_JOINING_TYPE, U_JT_RIGHT_JOINING},
                                                   {UCHAR_JOINING_TYPE, U_JT_LEFT_JOINING},
                                                   {UCHAR_CANONICAL_COMBINING_CLASS, 9}});
    return scripts;
}

// Scripts written without spaces between words: those that allow line
// breaks between letters, and Tibetan, whose words are separated by a mark
// that is not a space.
const TScriptSet &NoSpaceScripts()
{
    static const TScriptSet scripts = [] {
        TScriptSet set;
        for (int script = 0; script < USCRIPT_CODE_LIMIT; ++script)
            if (uscript_breaksBetweenLetters(UScriptCode(script)))
                set.set(std::size_t(script));
        set.set(USCRIPT_TIBETAN);
        return set;
    }();
    return scripts;
}

bool InScripts(const TScriptSet &scripts, UScriptCode script)
{
    return IsRealScript(script) && scripts.test(std::size_t(script));
}

bool IsRightToLeft(char32_t c)
{
    const UCharDirection direction = u_charDirection(UChar32(c));
    return direction == U_RIGHT_TO_LEFT || direction == U_RIGHT_TO_LEFT_ARABIC;
}

bool Has(char32_t c, UProperty property)
{
    return u_hasBinaryProperty(UChar32(c), property);
}

// ----- The rules -----------------------------------------------------------------------------

bool EmojiJoinerBetween(char32_t before, char32_t after);

// ZWNJ, ZWJ: after a virama, or between two letters of one script that
// uses joiners; ZWJ also inside an emoji sequence.
bool JoinerIsLegitimate(const TDocumentSpans &spans, const TUtf8Unit &unit)
{
    const TChar before = Utf8CharBefore(spans, unit.Start);
    // Of joiners written twice or more, the first does the work and the
    // others are stray: the first is judged by what follows them all.
    TChar after = Utf8CharAt(spans, unit.Start + unit.Length);
    for (int step = 0; step < 8 && after.Ok && (after.C == Zwnj || after.C == Zwj); ++step)
        after = Utf8CharAt(spans, after.End);
    if (!before.Ok)
        return false;
    if (IsVirama(before.C))
        return true;
    if (after.Ok && IsLetterOrMark(before.C) && IsLetterOrMark(after.C)) {
        const UScriptCode script = WritingScriptBefore(spans, before);
        if (InScripts(JoiningScripts(), script) && ScriptOf(after.C) == script)
            return true;
    }
    if (unit.CodePoint != Zwj)
        return false;
    // ZWJ asks for the joined form of the letter before it.
    if (IsLetterOrMark(before.C)) {
        const int joining = u_getIntPropertyValue(UChar32(before.C), UCHAR_JOINING_TYPE);
        if (joining == U_JT_DUAL_JOINING || joining == U_JT_LEFT_JOINING)
            return true;
    }
    if (!after.Ok)
        return false;
    // An emoji before (perhaps with its modifier or VS16) and a pictograph
    // or emoji component after.
    TChar base = before;
    for (int step = 0; step < 2 && base.Ok && (base.C == Vs16 || Has(base.C, UCHAR_EMOJI_MODIFIER)); ++step)
        base = Utf8CharBefore(spans, base.Start);
    return base.Ok && EmojiJoinerBetween(base.C, after.C);
}

bool VariationSelectorIsLegitimate(const TDocumentSpans &spans, const TUtf8Unit &unit)
{
    const TChar before = Utf8CharBefore(spans, unit.Start);
    if (!before.Ok)
        return false;
    const char32_t c = unit.CodePoint;
    if (c == Vs15 || c == Vs16)
        return LegitimateBetween(before.C, c, 0);
    if (Between(c, 0xFE00, 0xFE0D))
        return !(Category(before.C) & (U_GC_Z_MASK | U_GC_CC_MASK | U_GC_CF_MASK))
               && !Has(before.C, UCHAR_VARIATION_SELECTOR);
    if (Between(c, 0x180B, 0x180D) || c == 0x180F)
        return ScriptOf(before.C) == USCRIPT_MONGOLIAN;
    if (Between(c, 0xE0100, 0xE01EF))
        return ScriptOf(before.C) == USCRIPT_HAN;
    return false;
}

// A tag inside U+1F3F4, tags, U+E007F.
bool TagIsLegitimate(const TDocumentSpans &spans, const TUtf8Unit &unit)
{
    const std::size_t low = unit.Start > Utf8ContextReach ? unit.Start - Utf8ContextReach : 0;
    TChar back = Utf8CharBefore(spans, unit.Start);
    if (unit.CodePoint == CancelTag && !(back.Ok && IsTag(back.C)))
        return false;
    while (back.Ok && IsTag(back.C) && back.Start > low)
        back = Utf8CharBefore(spans, back.Start);
    if (!back.Ok || back.C != BlackFlag)
        return false;
    if (unit.CodePoint == CancelTag)
        return true;
    const std::size_t high = unit.Start + Utf8ContextReach;
    TChar ahead = Utf8CharAt(spans, unit.Start + unit.Length);
    while (ahead.Ok && IsTag(ahead.C) && ahead.End < high)
        ahead = Utf8CharAt(spans, ahead.End);
    return ahead.Ok && ahead.C == CancelTag;
}

// Whether the character can stand beside a word break: no space, no
// control and no other format character.
bool IsVisible(char32_t c)
{
    return !(Category(c) & (U_GC_Z_MASK | U_GC_CC_MASK | U_GC_CF_MASK)) && !u_isUWhiteSpace(UChar32(c));
}

// ZERO WIDTH SPACE after or before a letter of a script written without
// spaces, with something visible on the other side.
bool ZeroWidthSpaceIsLegitimate(const TDocumentSpans &spans, const TUtf8Unit &unit)
{
    const TChar before = Utf8CharBefore(spans, unit.Start);
    const TChar after = Utf8CharAt(spans, unit.Start + unit.Length);
    if (!before.Ok || !after.Ok)
        return false;
    const bool noSpaceBefore = IsLetterOrMark(before.C) && InScripts(NoSpaceScripts(), WritingScriptBefore(spans, before));
    const bool noSpaceAfter = IsLetterOrMark(after.C) && InScripts(NoSpaceScripts(), ScriptOf(after.C));
    return (noSpaceBefore && (IsVisible(after.C) || after.C == Zwsp)) || (noSpaceAfter && IsVisible(before.C));
}

// SOFT HYPHEN between two letters.
bool SoftHyphenIsLegitimate(const TDocumentSpans &spans, const TUtf8Unit &unit)
{
    const TChar before = Utf8CharBefore(spans, unit.Start);
    const TChar after = Utf8CharAt(spans, unit.Start + unit.Length);
    return before.Ok && after.Ok && IsLetterOrMark(before.C) && (Category(after.C) & U_GC_L_MASK);
}

// LRM, RLM, ALM near right-to-left letters.
bool BidiMarkIsLegitimate(const TDocumentSpans &spans, const TUtf8Unit &unit)
{
    const std::size_t low = unit.Start > Utf8ContextReach ? unit.Start - Utf8ContextReach : 0;
    for (std::size_t pos = unit.Start; pos > low;) {
        const TChar c = Utf8CharBefore(spans, pos);
        if (c.End != pos)
            break;
        if (c.Ok && IsRightToLeft(c.C))
            return true;
        pos = c.Start;
    }
    const std::size_t high = std::min(TotalSize(spans), unit.Start + unit.Length + Utf8ContextReach);
    for (std::size_t pos = unit.Start + unit.Length; pos < high;) {
        const TChar c = Utf8CharAt(spans, pos);
        if (c.Ok && IsRightToLeft(c.C))
            return true;
        pos = c.End;
    }
    return false;
}

bool IsCjk(char32_t c)
{
    const UScriptCode script = ScriptOf(c);
    return script == USCRIPT_HAN || script == USCRIPT_HIRAGANA || script == USCRIPT_KATAKANA
           || script == USCRIPT_HANGUL || Between(c, 0x3000, 0x303F) || Between(c, 0xFF00, 0xFFEF);
}

// The no-break and thin spaces where typography puts them.
bool SpaceIsLegitimate(const TDocumentSpans &spans, const TUtf8Unit &unit)
{
    const TChar before = Utf8CharBefore(spans, unit.Start);
    const TChar after = Utf8CharAt(spans, unit.Start + unit.Length);
    if (unit.CodePoint == 0x3000)
        return (before.Ok && IsCjk(before.C)) || (after.Ok && IsCjk(after.C));
    if (!before.Ok || !after.Ok)
        return false;
    const char32_t b = before.C, a = after.C;
    const bool spaceBefore = u_isUWhiteSpace(UChar32(b)), spaceAfter = u_isUWhiteSpace(UChar32(a));
    const bool currencyBefore = Category(b) & U_GC_SC_MASK, currencyAfter = Category(a) & U_GC_SC_MASK;
    // Digit grouping, a number with its unit, currency or percent sign, and
    // an amount word with its currency; a "{0}" placeholder stands for a
    // number.
    const bool number = IsDigit(b) || (b == '}' && IsDigit(Utf8CharBefore(spans, before.Start).C));
    const bool numberAfter = IsDigit(a) || a == '{';
    const bool letterBefore = IsLetterOrMark(b), letterAfter = Category(a) & U_GC_L_MASK;
    const bool unitAfter = letterAfter || (Category(a) & (U_GC_SC_MASK | U_GC_SO_MASK)) || a == '%' || a == 0x2030
                           || a == 0x2031 || a == 0x066A;
    if ((number && (numberAfter || unitAfter)) || (currencyBefore && (numberAfter || letterAfter)))
        return true;
    // A word with its number ("page 5") or its currency ("mil ¤").
    if (letterBefore && (numberAfter || currencyAfter))
        return true;
    // Between words, where the words around are not all ASCII: the
    // conventions of prose in many languages (after short prepositions,
    // inside names and abbreviations). Between ASCII words it stays marked,
    // and so does it next to scripts written without spaces.
    if (letterBefore && letterAfter && (b >= 0x80 || a >= 0x80)
        && !InScripts(NoSpaceScripts(), WritingScriptBefore(spans, before)) && !InScripts(NoSpaceScripts(), ScriptOf(a)))
        return true;
    // French: before the high punctuation and closing guillemets, after the
    // opening ones.
    if (!spaceBefore && (a == ':' || a == ';' || a == '!' || a == '?' || a == 0x00BB || a == 0x203A))
        return true;
    if ((b == 0x00AB || b == 0x2039) && !spaceAfter)
        return true;
    // After an abbreviation's full stop: "z. B.", "S. 5".
    if (b == '.' && ((Category(a) & U_GC_L_MASK) || IsDigit(a))) {
        const TChar letter = Utf8CharBefore(spans, before.Start);
        return letter.Ok && (Category(letter.C) & U_GC_L_MASK);
    }
    return false;
}

} // namespace

bool IsContextualCodePoint(char32_t c)
{
    return c == Zwsp || c == Zwnj || c == Zwj || c == Lrm || c == Rlm || c == Alm || c == SoftHyphen
           || IsNoBreakOrThinSpace(c)
           || c == 0x3000 || Between(c, 0xFE00, 0xFE0F) || Between(c, 0x180B, 0x180D) || c == 0x180F
           || Between(c, 0xE0100, 0xE01EF) || IsTag(c) || c == CancelTag;
}

namespace {

// An emoji property of ICU as a bit per code point of the first two planes,
// where the emoji lie; ICU answers above them. The joiner and selector
// rules ask it for most characters of emoji text.
class TPropertyBits {
public:
    explicit TPropertyBits(UProperty property) : FProperty(property)
    {
        for (char32_t c = 0; c < Limit; ++c)
            if (u_hasBinaryProperty(UChar32(c), property))
                FBits[c >> 6] |= std::uint64_t(1) << (c & 63);
    }
    bool Has(char32_t c) const
    {
        return c < Limit ? (FBits[c >> 6] >> (c & 63)) & 1 : u_hasBinaryProperty(UChar32(c), FProperty);
    }
    const std::uint64_t *Words() const { return FBits.data(); }

private:
    static constexpr char32_t Limit = 0x20000;
    UProperty FProperty;
    std::array<std::uint64_t, Limit / 64> FBits{};
};

const TPropertyBits &EmojiBits()
{
    static const TPropertyBits bits(UCHAR_EMOJI);
    return bits;
}

bool IsEmoji(char32_t c)
{
    return EmojiBits().Has(c);
}

const TPropertyBits &PictographicBits()
{
    static const TPropertyBits bits(UCHAR_EXTENDED_PICTOGRAPHIC);
    return bits;
}

bool IsPictographic(char32_t c)
{
    return PictographicBits().Has(c);
}

const TPropertyBits &EmojiComponentBits()
{
    static const TPropertyBits bits(UCHAR_EMOJI_COMPONENT);
    return bits;
}

bool IsEmojiComponent(char32_t c)
{
    return EmojiComponentBits().Has(c);
}

// ZWJ in an emoji sequence: an emoji before (the caller steps back over
// its modifier or VS16) and a pictograph or emoji component after.
bool EmojiJoinerBetween(char32_t before, char32_t after)
{
    return before >= 0x80 && after >= 0x80 && IsPictographic(before)
           && (IsPictographic(after) || IsEmojiComponent(after));
}

} // namespace

const std::uint64_t *EmojiJoinerBeforeBits()
{
    return PictographicBits().Words();
}

const std::uint64_t *EmojiJoinerAfterBits()
{
    static const std::vector<std::uint64_t> bits = [] {
        std::vector<std::uint64_t> words(0x20000 / 64);
        for (std::size_t word = 0; word < words.size(); ++word)
            words[word] = PictographicBits().Words()[word] | EmojiComponentBits().Words()[word];
        return words;
    }();
    return bits.data();
}

const std::uint64_t *SelectorBaseBits()
{
    return EmojiBits().Words();
}

const std::uint64_t *ViramaBits()
{
    static const std::vector<std::uint64_t> bits = [] {
        std::vector<std::uint64_t> words(0x20000 / 64);
        for (char32_t c = 0; c < 0x20000; ++c)
            if (IsVirama(c))
                words[c >> 6] |= std::uint64_t(1) << (c & 63);
        return words;
    }();
    return bits.data();
}

bool LegitimateBetween(char32_t before, char32_t c, char32_t after)
{
    // ZWJ in an emoji sequence, the commonest, first. A joiner after it
    // (itself an emoji component) leaves the answer to the full rule, which
    // judges a run of joiners by what follows them all.
    if (c == Zwj && after != Zwj && after != Zwnj && EmojiJoinerBetween(before, after))
        return true;
    if (c == Zwnj || c == Zwj) {
        // After a virama, or between two letters of one script that uses
        // joiners (a letter before: a mark would take the script of the
        // letter before it, which the full rule looks for).
        if (IsVirama(before))
            return true;
        if ((Category(before) & U_GC_L_MASK) && IsLetterOrMark(after)) {
            const UScriptCode script = ScriptOf(before);
            if (InScripts(JoiningScripts(), script) && ScriptOf(after) == script)
                return true;
        }
    }
    if (c == Vs15 || c == Vs16)
        return IsEmoji(before);
    return false;
}

bool LegitimateInContext(const TDocumentSpans &spans, const TUtf8Unit &unit)
{
    const char32_t c = unit.CodePoint;
    if (c == Zwnj || c == Zwj)
        return JoinerIsLegitimate(spans, unit);
    if (c == Zwsp)
        return ZeroWidthSpaceIsLegitimate(spans, unit);
    if (c == Lrm || c == Rlm || c == Alm)
        return BidiMarkIsLegitimate(spans, unit);
    if (c == SoftHyphen)
        return SoftHyphenIsLegitimate(spans, unit);
    if (IsTag(c) || c == CancelTag)
        return TagIsLegitimate(spans, unit);
    if (IsNoBreakOrThinSpace(c) || c == 0x3000)
        return SpaceIsLegitimate(spans, unit);
    if (IsContextualCodePoint(c))
        return VariationSelectorIsLegitimate(spans, unit);
    return false;
}
