// The classes of findings that the user chooses to mark in UTF-8 mode
// ("Mark=" in sorvane.ini, --mark on the command line). Every finding
// belongs to one class, which the status line and the command line's
// reports name:
// - invalid: invalid UTF-8, noncharacters, unassigned code points;
// - controls: the configured ASCII bytes (TAB ...), C1 controls;
// - invisible: default-ignorable characters (joiners, ZWSP, a misplaced
//   byte-order mark ...) and characters that render blank (U+2800 ...);
// - bidi: the bidirectional controls;
// - spaces: white space outside ASCII;
// - lookalikes: letters of another script that imitate a Latin letter
//   inside a Latin word;
// - mojibake: runs of characters that are the UTF-8 bytes of other text
//   read through a single-byte code page (see mojibake.h);
// - typography: the dashes, quotation marks and the punctuation that reads
//   as ASCII punctuation (ellipsis, primes) of the General Punctuation
//   block;
// - nonascii: every other character outside ASCII.
// In Bytes mode, a marked byte below 0x80 is of the class controls, any
// other of nonascii.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

enum class TMarkClass : std::uint8_t {
    Invalid,
    Controls,
    Invisible,
    Bidi,
    Spaces,
    LookAlikes,
    Mojibake,
    Typography,
    NonAscii,
};

constexpr int MarkClassCount = 9;

// A set of classes.
class TMarkClasses {
public:
    constexpr TMarkClasses() = default;
    static constexpr TMarkClasses All() { return TMarkClasses((1u << MarkClassCount) - 1); }

    constexpr bool Has(TMarkClass c) const { return (FBits >> unsigned(c)) & 1; }
    constexpr TMarkClasses With(TMarkClass c) const { return TMarkClasses(FBits | (1u << unsigned(c))); }
    constexpr TMarkClasses Without(TMarkClass c) const { return TMarkClasses(FBits & ~(1u << unsigned(c))); }
    constexpr bool operator==(const TMarkClasses &) const = default;

private:
    constexpr explicit TMarkClasses(unsigned bits) : FBits(bits) {}
    unsigned FBits = 0;
};

// All but typography and nonascii.
constexpr TMarkClasses DefaultMarkClasses =
    TMarkClasses::All().Without(TMarkClass::Typography).Without(TMarkClass::NonAscii);

// "invalid", "controls", "invisible", "bidi", "spaces", "lookalikes",
// "mojibake", "typography", "nonascii".
const char *MarkClassName(TMarkClass c);
// The names of the classes in the set, in class order, separated by commas.
std::string MarkClassList(TMarkClasses classes);

// Parses a list of class names separated by blanks or commas (letter case
// ignored; "all" stands for every class). Empty gives the default. On a
// name that is not a class, returns false with the name in badName.
bool ParseMarkClasses(std::string_view text, TMarkClasses &classes, std::string &badName);
