// Mojibake: characters that are the UTF-8 bytes of other text read through
// a single-byte code page and written out again as UTF-8 ("CafÃ©" for
// "Café", "Ð¿Ñ€Ð¸Ð²ÐµÑ‚" for "привет"), once or up to three times over.
//
// A run is a stretch of non-ASCII characters that a code page reads back to
// bytes forming valid multi-byte UTF-8 characters, one after the other.
// ICU's converters give the code pages' characters (the same tables as a
// conversion to UTF-8). To leave legitimate text alone, a run is only taken
// when
// - every character it repairs to is one that text plausibly holds: a
//   character of one of the code pages' repertoires, or above U+07FF a
//   letter, mark, digit, symbol or punctuation that is no presentation form
//   (no IPA letter, no Armenian read out of Greek capitals, no control);
// - the repaired letters belong to one script;
// - the run or its repair holds a letter (box drawing and symbols alone are
//   never taken); a run of letters only must repair to letters of the code
//   pages in its own script ("её" stays, not "ţ"), and a run that begins
//   with a dash or a symbol must not repair to one letter of another script
//   ("—é" stays, not "ю");
// - the characters next to it are not non-ASCII letters (a legitimate word
//   of Greek or Cyrillic letters whose first two happen to read as UTF-8
//   goes on with more letters);
// - the bytes read back convert through the code page to exactly the run.
// Each character is thus judged with the stretch of non-ASCII characters
// around it, parsed from the stretch's start so that every position gets
// the same answer.
#pragma once

#include "documentspans.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The longest run, in bytes: a unit's length fits in a byte. A longer
// stretch of damage is taken as several runs one after the other.
constexpr std::size_t MojibakeRunLimit = 255;
// How far back the start of a stretch of non-ASCII characters is looked
// for; a character further into a stretch is not judged.
constexpr std::size_t MojibakeStretchReach = 1024;

// Whether some code page reads a UTF-8 lead byte (C2..F4) as the character:
// only such a character begins a run.
bool MayBeginMojibake(char32_t codePoint);
// Bit c % 64 of word c / 64, for the code points below U+10000: whether
// some code page reads a lead byte as c (MayBeginMojibake), and whether one
// reads a continuation byte as c. The scans' quick tests, built on first
// use: most characters (most scripts, emoji) are neither.
const std::uint64_t *MojibakeLeadBits();
const std::uint64_t *MojibakeContinuationBits();
// Whether the two characters, one after the other, may begin a run: the
// first is a lead byte and the second a continuation byte (80..BF) in the
// same code page. The scans' quick test.
bool MayBeginMojibakePair(char32_t first, char32_t second);

// A run in the spans; Length 0 when there is none.
struct TMojibakeRun {
    std::size_t Start = 0;
    std::size_t Length = 0;
};

// The run that begins at the character start `start`; Length 0 if none.
TMojibakeRun MojibakeRunAt(const TDocumentSpans &spans, std::size_t start);
// The run that holds the byte at pos; Length 0 if none.
TMojibakeRun MojibakeRunHolding(const TDocumentSpans &spans, std::size_t pos);

// The repair of a run's text: the text it stood for, and the code page of
// each layer undone, outermost first (empty when the text is no run).
struct TMojibakeRepair {
    std::string Text;
    std::vector<std::string> CodePages;  // display names ("Windows-1252")
    bool Ok() const { return !CodePages.empty(); }
};

// The repair of the text as one run (all of it taken), or none.
TMojibakeRepair RepairMojibake(std::string_view run);

// Runs met are kept once each, so that a unit carries a small number for
// its run (its value, by which fix all finds the same run elsewhere) and
// its name and repair are made once.
struct TMojibakeEntry {
    std::string Run;
    std::string Repair;
    // The code pages of the layers undone: runs with the same are repaired
    // the same way ("Fix all like this" repairs them all).
    std::vector<std::string> CodePages;
    // "Windows-1252 mojibake", "Windows-1252 mojibake (2 layers)".
    std::string Kind;
    // "Windows-1252 mojibake: Ã© → é"; "Windows-1252 mojibake (2 layers):
    // ÃƒÂ© → é".
    std::string Name;
};

// The number of the run's entry, made on first use; the text must be a run.
std::uint32_t MojibakeId(std::string_view run);
// The entry of a number MojibakeId gave. The entry stays in place until the
// program ends.
const TMojibakeEntry &MojibakeEntry(std::uint32_t id);
