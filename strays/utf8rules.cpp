/*
 * Decides which valid characters UTF-8 mode marks, and reads its settings from INI text.
 * ClassifyCodePoint checks the Allow list, then for ASCII the configured byte set, and otherwise
 * takes the first property reason that PropertyReason finds through ICU, dropping it when its
 * class is not chosen and falling back to NonAscii when that class is. The typographic set is
 * built once, on first use, from ICU properties and spoof-checker skeletons. Each setting parser
 * returns a value and, on bad input, a default with an error text naming the file, key and value.
 */
#include "utf8rules.h"

#include "hexdigit.h"

#include "asciicase.h"

#include <algorithm>
#include <cstdio>

#include <unicode/uchar.h>
#include <unicode/uset.h>
#include <unicode/uspoof.h>
#include <unicode/utf16.h>

namespace {

// Symbols that render as nothing: the blank braille pattern and the object
// replacement character, which stand in for a space or for nothing.
bool IsBlankSymbol(char32_t codePoint)
{
    return codePoint == 0x2800 || codePoint == 0xFFFC;
}

// The typographic punctuation, see IsTypographic: all of it lies in the
// General Punctuation block.
class TTypographicSet {
public:
    // One flag per code point of the General Punctuation block, 0x70 or 112 in all.
    static constexpr char32_t First = 0x2000, Last = 0x206F;

    TTypographicSet()
    {
        UErrorCode status = U_ZERO_ERROR;
        // If the checker cannot be opened, status is a failure, the loop runs no iteration and
        // every flag stays false.
        USpoofChecker *checker = uspoof_open(&status);
        for (char32_t c = First; c <= Last && U_SUCCESS(status); ++c) {
            const UChar32 u = UChar32(c);
            // Only characters of a punctuation general category are considered; the block's spaces
            // and format characters stay unflagged.
            if (!(U_GET_GC_MASK(u) & U_GC_P_MASK))
                continue;
            // Dashes and quotation marks qualify at once; any other punctuation only when its
            // confusable skeleton is nonempty and made wholly of ASCII punctuation.
            bool typographic = u_hasBinaryProperty(u, UCHAR_DASH) || u_hasBinaryProperty(u, UCHAR_QUOTATION_MARK);
            if (!typographic) {
                UChar text[2];
                std::int32_t length = 0;
                // Every code point of the block is in the BMP, so it takes a single UTF-16 unit.
                U16_APPEND_UNSAFE(text, length, u);
                UChar skeleton[8];
                UErrorCode skeletonStatus = U_ZERO_ERROR;
                // A skeleton longer than eight units returns a failure status, so such a character
                // is not typographic.
                const std::int32_t size = uspoof_getSkeleton(checker, 0, text, length, skeleton, 8, &skeletonStatus);
                typographic = U_SUCCESS(skeletonStatus) && size > 0;
                for (std::int32_t i = 0; i < size && typographic; ++i)
                    typographic = skeleton[i] < 0x80 && u_ispunct(skeleton[i]);
            }
            FBits[c - First] = typographic;
        }
        uspoof_close(checker);
    }
    bool Has(char32_t c) const { return c >= First && c <= Last && FBits[c - First]; }

private:
    bool FBits[Last - First + 1] = {};
};

// Why a non-ASCII character is marked for what it is, whatever the options.
TUtf8MarkReason PropertyReason(char32_t codePoint, bool atDocumentStart)
{
    const UChar32 c = UChar32(codePoint);
    // ClassifyCodePoint handles ASCII first, so a code point up to 0x9F here lies in
    // U+0080..U+009F.
    if (codePoint <= 0x9F)
        return TUtf8MarkReason::C1Control;
    if (codePoint == 0xFEFF)
        return atDocumentStart ? TUtf8MarkReason::None : TUtf8MarkReason::MisplacedBom;
    // The tests run in this order and the first that matches wins: a bidi control that is also
    // default-ignorable is reported as BidiControl, not Invisible.
    if (u_hasBinaryProperty(c, UCHAR_BIDI_CONTROL))
        return TUtf8MarkReason::BidiControl;
    if (u_hasBinaryProperty(c, UCHAR_DEFAULT_IGNORABLE_CODE_POINT))
        return TUtf8MarkReason::Invisible;
    if (u_isUWhiteSpace(c))
        return TUtf8MarkReason::NonAsciiSpace;
    if (u_hasBinaryProperty(c, UCHAR_NONCHARACTER_CODE_POINT))
        return TUtf8MarkReason::Noncharacter;
    if (u_charType(c) == U_UNASSIGNED)
        return TUtf8MarkReason::Unassigned;
    if (IsBlankSymbol(codePoint))
        return TUtf8MarkReason::Blank;
    if (IsTypographic(codePoint))
        return TUtf8MarkReason::Typography;
    return TUtf8MarkReason::None;
}

std::string InvalidValueText(std::string_view fileName, std::string_view key, std::string_view value,
                             std::string_view hint)
{
    std::string text(fileName);
    text += ": the value \"";
    text += value;
    text += "\" of \"";
    text += key;
    text += "\" is not valid: ";
    text += hint;
    return text;
}

} // namespace

const char *InvalidUtf8Text(TInvalidUtf8 invalid)
{
    switch (invalid) {
    case TInvalidUtf8::None: return "";
    case TInvalidUtf8::StrayContinuation: return "stray continuation byte";
    case TInvalidUtf8::Truncated: return "truncated sequence";
    case TInvalidUtf8::Overlong: return "overlong form";
    case TInvalidUtf8::Surrogate: return "surrogate";
    case TInvalidUtf8::AboveMax: return "above U+10FFFF";
    case TInvalidUtf8::InvalidByte: return "invalid byte";
    }
    // Reached only for a value that matches none of the enumerators.
    return "";
}

const char *Utf8MarkReasonText(TUtf8MarkReason reason)
{
    switch (reason) {
    case TUtf8MarkReason::None: return "";
    case TUtf8MarkReason::Invalid: return "invalid UTF-8";
    case TUtf8MarkReason::AsciiInSet: return "marked ASCII byte";
    case TUtf8MarkReason::C1Control: return "C1 control";
    case TUtf8MarkReason::MisplacedBom: return "byte-order mark not at the start";
    case TUtf8MarkReason::BidiControl: return "bidirectional control";
    case TUtf8MarkReason::UnterminatedBidi: return "bidirectional control not closed on its line";
    case TUtf8MarkReason::Invisible: return "invisible or format character";
    case TUtf8MarkReason::NonAsciiSpace: return "non-ASCII white space";
    case TUtf8MarkReason::Noncharacter: return "noncharacter";
    case TUtf8MarkReason::Unassigned: return "unassigned code point";
    case TUtf8MarkReason::Blank: return "renders blank";
    case TUtf8MarkReason::LookAlike: return "look-alike of a Latin letter in a Latin word";
    case TUtf8MarkReason::Mojibake: return "UTF-8 read through a single-byte code page";
    case TUtf8MarkReason::Typography: return "typographic punctuation";
    case TUtf8MarkReason::NonAscii: return "non-ASCII character";
    }
    return "";
}

TMarkClass MarkClassOf(TUtf8MarkReason reason)
{
    switch (reason) {
    case TUtf8MarkReason::None:
    case TUtf8MarkReason::Invalid:
    case TUtf8MarkReason::Noncharacter:
    case TUtf8MarkReason::Unassigned: return TMarkClass::Invalid;
    case TUtf8MarkReason::AsciiInSet:
    case TUtf8MarkReason::C1Control: return TMarkClass::Controls;
    case TUtf8MarkReason::MisplacedBom:
    case TUtf8MarkReason::Invisible:
    case TUtf8MarkReason::Blank: return TMarkClass::Invisible;
    case TUtf8MarkReason::BidiControl:
    case TUtf8MarkReason::UnterminatedBidi: return TMarkClass::Bidi;
    case TUtf8MarkReason::NonAsciiSpace: return TMarkClass::Spaces;
    case TUtf8MarkReason::LookAlike: return TMarkClass::LookAlikes;
    case TUtf8MarkReason::Mojibake: return TMarkClass::Mojibake;
    case TUtf8MarkReason::Typography: return TMarkClass::Typography;
    case TUtf8MarkReason::NonAscii: return TMarkClass::NonAscii;
    }
    return TMarkClass::Invalid;
}

bool IsTypographic(char32_t codePoint)
{
    // A function-local static: built on the first call only, and the language makes concurrent
    // first calls wait for that one construction.
    static const TTypographicSet set;
    return set.Has(codePoint);
}

TUtf8MarkReason ClassifyCodePoint(const TUtf8Rules &rules, char32_t codePoint, bool atDocumentStart)
{
    // A linear search on every call; an allowed code point is unmarked even when it is ASCII in
    // the marked set.
    if (std::find(rules.Allow.begin(), rules.Allow.end(), codePoint) != rules.Allow.end())
        return TUtf8MarkReason::None;
    if (codePoint < 0x80)
        return rules.MarkedAscii.Contains(std::uint8_t(codePoint)) && rules.Classes.Has(TMarkClass::Controls)
                   ? TUtf8MarkReason::AsciiInSet
                   : TUtf8MarkReason::None;
    TUtf8MarkReason reason = PropertyReason(codePoint, atDocumentStart);
    // None maps to the Invalid class, and whether or not that class is chosen the reason stays
    // None, so this test matters only for real reasons.
    if (!rules.Classes.Has(MarkClassOf(reason)))
        reason = TUtf8MarkReason::None;
    // With the nonascii class, every non-ASCII character not marked for a chosen reason becomes
    // NonAscii, a byte-order mark at the document start included.
    if (reason == TUtf8MarkReason::None && rules.MarkAllNonAscii())
        return TUtf8MarkReason::NonAscii;
    return reason;
}

// ----- Settings --------------------------------------------------------------------------

TSettingValue<TEncoding> ParseEncodingSetting(std::string_view text, std::string_view fileName)
{
    // Case is folded for the comparison only; the error text quotes the original text.
    const std::string value = AsciiLower(text);
    if (value.empty() || value == "bytes")
        return {TEncoding::Bytes, {}};
    if (value == "utf-8" || value == "utf8")
        return {TEncoding::Utf8, {}};
    if (value == "auto")
        return {TEncoding::Auto, {}};
    return {TEncoding::Bytes,
            InvalidValueText(fileName, "Encoding", text, "use \"Bytes\", \"UTF-8\" or \"Auto\"")};
}

TSettingValue<bool> ParseMarkAllNonAsciiSetting(std::string_view text, std::string_view fileName)
{
    // Compared exactly, with no case folding or trimming, so " 1" or "true" is an error.
    if (text.empty() || text == "0")
        return {false, {}};
    if (text == "1")
        return {true, {}};
    return {false, InvalidValueText(fileName, "MarkAllNonAscii", text, "use 0 or 1")};
}

TSettingValue<TMarkClasses> ParseMarkSetting(std::string_view text, std::string_view fileName)
{
    TSettingValue<TMarkClasses> result;
    std::string badName;
    if (ParseMarkClasses(text, result.Value, badName))
        return result;
    // The hint names the rejected class and lists every class name from TMarkClasses::All().
    const std::string hint = "\"" + badName + "\" is not a class; use a list of "
                             + MarkClassList(TMarkClasses::All()) + " or all";
    // On error the result holds DefaultMarkClasses, not whatever was parsed before the bad name.
    return {DefaultMarkClasses, InvalidValueText(fileName, "Mark", text, hint)};
}

TSettingValue<std::vector<char32_t>> ParseAllowSetting(std::string_view text, std::string_view fileName)
{
    TSettingValue<std::vector<char32_t>> result;
    std::size_t i = 0;
    while (i < text.size()) {
        // Blanks, tabs and commas all separate items and runs of them are skipped, so "U+00E9,,
        // U+2014" gives two code points.
        if (text[i] == ' ' || text[i] == '\t' || text[i] == ',') {
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < text.size() && text[end] != ' ' && text[end] != '\t' && text[end] != ',')
            ++end;
        const std::string_view item = text.substr(i, end - i);
        char32_t codePoint = 0;
        if (!ParseCodePointLabel(item, codePoint)) {
            const std::string hint = "\"" + std::string(item) + "\" is not a code point written U+XXXX";
            // The first bad item ends the parse and discards the whole list; the error quotes the
            // full text, not only the item.
            return {{}, InvalidValueText(fileName, "Allow", text, hint)};
        }
        result.Value.push_back(codePoint);
        i = end;
    }
    return result;
}

std::string CodePointLabel(char32_t codePoint)
{
    char label[16];
    // %04X pads to four digits and widens as needed: 0xE9 gives "U+00E9", 0x1F600 gives "U+1F600".
    std::snprintf(label, sizeof label, "U+%04X", unsigned(codePoint));
    return label;
}

bool ParseCodePointLabel(std::string_view text, char32_t &codePoint)
{
    // Six to eight characters are the two-character prefix followed by four to six hex digits.
    if (text.size() < 6 || text.size() > 8 || (text[0] != 'U' && text[0] != 'u') || text[1] != '+')
        return false;
    std::uint32_t value = 0;
    for (const char c : text.substr(2)) {
        const int digit = HexDigit(c);
        if (digit < 0)
            return false;
        // At most six digits, so value stays below 0x1000000 and cannot overflow.
        value = value * 16 + std::uint32_t(digit);
    }
    // Surrogates and values above U+10FFFF are rejected; on any failure codePoint is left as it
    // was.
    if (value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return false;
    codePoint = char32_t(value);
    return true;
}
