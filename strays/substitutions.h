// The substitution table: what a marked character (UTF-8 mode) or a marked
// byte (Bytes mode) is replaced with by "Fix" and "Fix all", read from the
// lines of the [Substitutions] section of sorvane.ini.
//
// A line is "U+XXXX=text" (UTF-8 mode) or "0xNN=text" (Bytes mode); both
// kinds live in the one section and each mode uses its own. The text is
// UTF-8; an empty text removes the character. Because the INI reader trims
// blanks around values, a text is written between double quotes when it
// begins or ends with white space or a double quote: the reader takes off
// one pair of enclosing quotes and keeps everything between them as it is,
// so U+00A0=" " gives one space, U+201C=""" gives one double quote and
// U+2014=-- gives two hyphens. Any other text is taken as written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct TSubstitutions {
    std::map<char32_t, std::string> CodePoints;  // UTF-8 mode: "U+XXXX" lines
    std::map<std::uint8_t, std::string> Bytes;   // Bytes mode: "0xNN" lines

    // The replacement text, or nothing when the table has no entry.
    const std::string *ForCodePoint(char32_t codePoint) const;
    const std::string *ForByte(std::uint8_t value) const;
};

// One line of the section as read from the file: its 1-based line number
// in the file and its text (without the line end).
struct TIniLineText {
    std::size_t Number = 0;
    std::string Text;
};

// A line that could not be used.
struct TSubstitutionError {
    std::size_t Line = 0;
    std::string Reason;  // e.g. "\"U+12G4\" is not a code point written U+XXXX"
};

struct TSubstitutionParse {
    TSubstitutions Table;
    std::vector<TSubstitutionError> Errors;
};

// Reads the lines of the section (the lines after its header up to the next
// header). Blank lines and comments (';') are skipped; blanks around the
// key and the value are ignored; key letters may be either case. A bad line
// is reported and left out; when a key comes twice the first line wins and
// the second is reported.
TSubstitutionParse ParseSubstitutions(const std::vector<TIniLineText> &lines);

// "<file>, line 12: \"U+12G4\" is not a code point written U+XXXX".
std::string SubstitutionErrorText(std::string_view fileName, const TSubstitutionError &error);

// The value as written in the INI file: quoted when it must be (see above).
std::string QuoteSubstitutionValue(std::string_view text);
// The text of a value as the INI reader gives it (already trimmed).
std::string UnquoteSubstitutionValue(std::string_view value);

// One key and its value as written in the INI file.
struct TSubstitutionEntryText {
    std::string Key;    // "U+00A0", "0x93"
    std::string Value;  // quoted where needed
};

// The default entries, written when the section is missing, in the order
// they are written.
const std::vector<TSubstitutionEntryText> &DefaultSubstitutionEntries();
// The same as the text of the whole section, header first, lines ending
// in LF.
std::string DefaultSubstitutionSection();
// The default table (the entries above, read back).
const TSubstitutions &DefaultSubstitutions();
