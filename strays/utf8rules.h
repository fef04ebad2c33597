// What UTF-8 mode marks: the settings, the reasons a character is marked,
// and the settings' parsing from their INI text.
//
// A character is marked when it is invalid UTF-8, an ASCII byte of the
// configured set (the same set as in Bytes mode), a C1 control, a byte-order
// mark anywhere but at the first byte of the document, a bidirectional
// control, a default-ignorable (invisible or format) character, a non-ASCII
// white space, a noncharacter, an unassigned code point or a character that
// renders blank although it is no space (see utf8context.h for the
// neighbours that make some of these legitimate), a look-alike letter (see
// lookalikes.h), a run of mojibake (see mojibake.h), and when chosen the
// typographic punctuation; with the class nonascii every non-ASCII
// character is marked. Each reason belongs
// to a class (markclasses.h) and only the chosen classes are marked. A
// code point in the Allow list is never marked. Properties come from ICU.
#pragma once

#include "byteclassscan.h"
#include "markclasses.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// How the document's bytes are read: byte by byte against the marked set,
// or as UTF-8 characters. Auto is a setting only: each document is read as
// UTF-8 when it looks like UTF-8 (see LooksLikeUtf8), otherwise by bytes.
enum class TEncoding { Bytes, Utf8, Auto };

// Why a run of bytes is not a UTF-8 character. Each maximal invalid subpart
// (Unicode's practice for substituting U+FFFD) is one unit.
enum class TInvalidUtf8 : std::uint8_t {
    None,
    StrayContinuation,  // 80..BF with no lead byte before it
    Truncated,          // a valid start of a sequence that ends too early
    Overlong,           // C0, C1; E0 before 80..9F; F0 before 80..8F
    Surrogate,          // ED before A0..BF
    AboveMax,           // F4 before 90..BF; F5..F7
    InvalidByte,        // F8..FF
};

// Why a unit is marked; None when it is not.
enum class TUtf8MarkReason : std::uint8_t {
    None,
    Invalid,           // see TInvalidUtf8
    AsciiInSet,        // an ASCII byte of the configured set
    C1Control,         // U+0080..U+009F
    MisplacedBom,      // U+FEFF anywhere but at the first byte
    BidiControl,       // Bidi_Control
    UnterminatedBidi,  // an embedding, override or isolate not closed on its line
    Invisible,         // Default_Ignorable_Code_Point
    NonAsciiSpace,     // White_Space above U+007F
    Noncharacter,      // Noncharacter_Code_Point
    Unassigned,        // general category Cn
    Blank,             // renders blank but is no space: U+2800, U+FFFC
    LookAlike,         // a letter that imitates a Latin one inside a Latin word
    Mojibake,          // a run of characters that is UTF-8 read through a code page
    Typography,        // a dash, quotation mark, ellipsis or prime (IsTypographic)
    NonAscii,          // any other non-ASCII character, with the class nonascii
};

// The class a reason belongs to (Invalid for None).
TMarkClass MarkClassOf(TUtf8MarkReason reason);

// Typographic punctuation: the characters of the General Punctuation block
// that are dashes or quotation marks, or whose spoof-checker skeleton is
// ASCII punctuation (HORIZONTAL ELLIPSIS, PRIME, ...).
bool IsTypographic(char32_t codePoint);

// "stray continuation byte", "truncated sequence", "overlong form",
// "surrogate", "above U+10FFFF", "invalid byte"; "" for None.
const char *InvalidUtf8Text(TInvalidUtf8 invalid);
// A short English phrase for the reason, e.g. "bidirectional control";
// "" for None.
const char *Utf8MarkReasonText(TUtf8MarkReason reason);

// The settings of UTF-8 mode.
struct TUtf8Rules {
    // Marked ASCII bytes: values 0..127 of the configured byte set (the same
    // set as Bytes mode); values above 127 are ignored.
    TByteSet MarkedAscii{};
    // The classes marked ("Mark="); with NonAscii every non-ASCII
    // character is.
    TMarkClasses Classes = DefaultMarkClasses;
    bool MarkAllNonAscii() const { return Classes.Has(TMarkClass::NonAscii); }
    // Code points never marked ("Allow=U+00E9 U+2014"), in any order.
    std::vector<char32_t> Allow;
};

// Why a valid character would be marked under the rules; atDocumentStart
// tells whether it begins at the first byte of the document (a byte-order
// mark there is not marked). This is the reference classification through
// ICU; the scans use a table built from it.
TUtf8MarkReason ClassifyCodePoint(const TUtf8Rules &rules, char32_t codePoint, bool atDocumentStart);

// ----- The settings as INI values ------------------------------------------------------

// The result of reading one setting: the value, or an error text naming the
// file, the key and the value ("<file>: the value "UTF8" of "Encoding" is
// not valid: use "Bytes" or "UTF-8""). On error Value holds the default.
template <class T>
struct TSettingValue {
    T Value{};
    std::string Error;
    bool Ok() const { return Error.empty(); }
};

// "Encoding": "Bytes", "UTF-8" or "Auto" (letter case ignored, "UTF8"
// accepted); empty gives Bytes.
TSettingValue<TEncoding> ParseEncodingSetting(std::string_view text, std::string_view fileName);
// "MarkAllNonAscii": "0" or "1"; empty gives false.
TSettingValue<bool> ParseMarkAllNonAsciiSetting(std::string_view text, std::string_view fileName);
// "Mark": class names separated by blanks or commas (see markclasses.h);
// empty gives the default.
TSettingValue<TMarkClasses> ParseMarkSetting(std::string_view text, std::string_view fileName);
// "Allow": code points written "U+XXXX" (4 to 6 hex digits, any case),
// separated by blanks or commas; empty gives none. A surrogate or a value
// above U+10FFFF is an error.
TSettingValue<std::vector<char32_t>> ParseAllowSetting(std::string_view text, std::string_view fileName);

// "U+00E9": at least four upper-case hex digits.
std::string CodePointLabel(char32_t codePoint);
// Parses "U+XXXX" (4 to 6 hex digits, any case) of a Unicode scalar value
// (not a surrogate, at most U+10FFFF); false otherwise.
bool ParseCodePointLabel(std::string_view text, char32_t &codePoint);
