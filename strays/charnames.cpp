// Character names come from ICU's Unicode character data (u_charName), and
// the reading of bytes 0x80-0x9F from ICU's windows-1252 converter. Unicode
// gives controls no character name, and ICU's name data holds none of their
// aliases, so the control aliases of Unicode's name-alias list are kept
// here, in the shorter form where one is in common use ("TAB").
#include "charnames.h"

#include "encodingguess.h"
#include "utf8conversion.h"
#include "utf8sequence.h"

#include <array>
#include <cstdio>
#include <stdexcept>

#include <unicode/uchar.h>
#include <unicode/ucnv.h>

namespace {

// Indexed by code point 0x00 through 0x1F.
constexpr std::array<const char *, 32> C0Names = {
    "NULL", "START OF HEADING", "START OF TEXT", "END OF TEXT", "END OF TRANSMISSION", "ENQUIRY",
    "ACKNOWLEDGE", "ALERT", "BACKSPACE", "TAB", "LINE FEED", "VERTICAL TABULATION", "FORM FEED",
    "CARRIAGE RETURN", "SHIFT OUT", "SHIFT IN", "DATA LINK ESCAPE", "DEVICE CONTROL ONE",
    "DEVICE CONTROL TWO", "DEVICE CONTROL THREE", "DEVICE CONTROL FOUR", "NEGATIVE ACKNOWLEDGE",
    "SYNCHRONOUS IDLE", "END OF TRANSMISSION BLOCK", "CANCEL", "END OF MEDIUM", "SUBSTITUTE",
    "ESCAPE", "FILE SEPARATOR", "GROUP SEPARATOR", "RECORD SEPARATOR", "UNIT SEPARATOR"};

// Indexed by code point minus 0x80.
constexpr std::array<const char *, 32> C1Names = {
    "PADDING CHARACTER", "HIGH OCTET PRESET", "BREAK PERMITTED HERE", "NO BREAK HERE", "INDEX",
    "NEXT LINE", "START OF SELECTED AREA", "END OF SELECTED AREA", "CHARACTER TABULATION SET",
    "CHARACTER TABULATION WITH JUSTIFICATION", "LINE TABULATION SET", "PARTIAL LINE FORWARD",
    "PARTIAL LINE BACKWARD", "REVERSE LINE FEED", "SINGLE SHIFT TWO", "SINGLE SHIFT THREE",
    "DEVICE CONTROL STRING", "PRIVATE USE ONE", "PRIVATE USE TWO", "SET TRANSMIT STATE",
    "CANCEL CHARACTER", "MESSAGE WAITING", "START OF GUARDED AREA", "END OF GUARDED AREA",
    "START OF STRING", "SINGLE GRAPHIC CHARACTER INTRODUCER", "SINGLE CHARACTER INTRODUCER",
    "CONTROL SEQUENCE INTRODUCER", "STRING TERMINATOR", "OPERATING SYSTEM COMMAND", "PRIVACY MESSAGE",
    "APPLICATION PROGRAM COMMAND"};

// Gives the fixed control names for C0, DELETE and C1; nullptr for any other code point sends the
// caller on to ICU.
const char *ControlName(char32_t codePoint)
{
    if (codePoint < 0x20)
        return C0Names[codePoint];
    if (codePoint == 0x7F)
        return "DELETE";
    if (codePoint >= 0x80 && codePoint < 0xA0)
        return C1Names[codePoint - 0x80];
    return nullptr;
}

std::string IcuName(char32_t codePoint, UCharNameChoice choice)
{
    char buffer[128];
    UErrorCode status = U_ZERO_ERROR;
    // On failure, such as a name longer than the buffer, or on a zero length, the result is an
    // empty string.
    const int32_t length = u_charName(UChar32(codePoint), choice, buffer, sizeof buffer, &status);
    return U_SUCCESS(status) && length > 0 ? std::string(buffer, std::size_t(length)) : std::string();
}

// The code points of bytes 0x80-0x9F in Windows-1252; 0 where it leaves a
// byte undefined (ICU passes those through as C1 controls) or when the
// converter is missing.
std::array<char32_t, 32> Windows1252High()
{
    // Zero-filled, so an early return leaves every entry marked as unmapped.
    std::array<char32_t, 32> codePoints{};
    UErrorCode status = U_ZERO_ERROR;
    UConverter *converter = ucnv_open("windows-1252", &status);
    if (U_FAILURE(status))
        return codePoints;
    for (unsigned byte = 0x80; byte < 0xA0; ++byte) {
        const char in = char(byte);
        UChar out[2];
        status = U_ZERO_ERROR;
        // A single input byte is converted into room for two UTF-16 units.
        const int32_t length = ucnv_toUChars(converter, out, 2, &in, 1, &status);
        // A byte is kept only when it yields exactly one unit that is neither the byte passed
        // through unchanged, nor the replacement character U+FFFD, nor the substitute 0x1A.
        if (U_SUCCESS(status) && length == 1 && out[0] != byte && out[0] != 0xFFFD && out[0] != 0x1A)
            codePoints[byte - 0x80] = out[0];
    }
    ucnv_close(converter);
    return codePoints;
}

std::string Hex(std::uint8_t byte)
{
    char text[8];
    // For example, 0x0A becomes "0x0A"; the 5 characters, terminator included, fit in 8.
    std::snprintf(text, sizeof text, "0x%02X", byte);
    return text;
}

}  // namespace

std::string CodePointName(char32_t codePoint)
{
    // Controls are checked first because ICU supplies no name for them.
    if (const char *control = ControlName(codePoint))
        return control;
    // A corrected name, where Unicode has one, is the right one.
    std::string name = IcuName(codePoint, U_CHAR_NAME_ALIAS);
    // This falls back to the plain character name and may still be empty.
    return name.empty() ? IcuName(codePoint, U_UNICODE_CHAR_NAME) : name;
}

std::string ByteDescription(std::uint8_t byte)
{
    // The table is built once, on the first call.
    static const std::array<char32_t, 32> windows1252 = Windows1252High();
    // For example, 0x41 gives "0x41 LATIN CAPITAL LETTER A".
    if (byte < 0x80)
        return Hex(byte) + " " + CodePointName(byte);
    if (byte < 0xA0 && windows1252[byte - 0x80])
        return Hex(byte) + " " + CodePointName(windows1252[byte - 0x80]) + " in Windows-1252";
    // This covers bytes 0xA0 and above, plus the 0x80-0x9F bytes Windows-1252 leaves undefined,
    // which reach ControlName as C1 code points.
    return Hex(byte) + " " + CodePointName(byte) + " in Latin-1";
}

TByteCodePage::TByteCodePage(const std::string &encoding)
{
    try {
        const TUtf8Conversion conversion(encoding);
        // For encodings that are not byte by byte, the code points and the name keep their member
        // defaults.
        if (!conversion.ByteByByte())
            return;
        for (unsigned byte = 0; byte < 256; ++byte) {
            const std::string &text = conversion.CharacterOf(std::uint8_t(byte));
            // A byte with no text is marked kUnmapped; otherwise its UTF-8 text is decoded to its
            // code point.
            FCodePoints[byte] =
                text.empty()
                    ? kUnmapped
                    : DecodeUtf8Sequence(reinterpret_cast<const std::uint8_t *>(text.data()), text.size()).CodePoint;
        }
        // The name is set only after all 256 bytes have been filled in.
        FName = DisplayEncodingName(encoding);
    } catch (const std::invalid_argument &) {
        // Unknown to ICU: no code page.
    }
}

std::optional<char32_t> TByteCodePage::CodePointOf(std::uint8_t byte) const
{
    if (FCodePoints[byte] == kUnmapped)
        return std::nullopt;
    return FCodePoints[byte];
}

std::string ByteDescription(std::uint8_t byte, const TByteCodePage &page)
{
    if (!page.Known())
        return ByteDescription(byte);
    const std::optional<char32_t> codePoint = page.CodePointOf(byte);
    // For example: "0x81, no character in " followed by the page name.
    if (!codePoint)
        return Hex(byte) + ", no character in " + page.Name();
    // An ASCII byte that maps to itself gets the same description as with no code page, with no
    // page suffix.
    if (*codePoint == byte && byte < 0x80)
        return ByteDescription(byte);
    std::string name = CodePointName(*codePoint);
    // With no character name, the code point is shown instead, for example "U+E000"; up to
    // "U+10FFFF" fits in 16 characters.
    if (name.empty()) {
        char text[16];
        std::snprintf(text, sizeof text, "U+%04X", unsigned(*codePoint));
        name = text;
    }
    return Hex(byte) + " " + name + " in " + page.Name();
}
