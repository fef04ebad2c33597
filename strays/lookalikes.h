// Look-alikes: a letter of another script inside a word written in Latin
// letters, where ICU's spoof checker gives it the skeleton of a Latin
// letter ("pаypal" with U+0430 CYRILLIC SMALL LETTER A). Such a letter is
// marked, named with the letter it imitates, and fixed by replacing it with
// that letter. Words written wholly in Cyrillic, Greek or any other script
// are never marked for this.
//
// A word here is a run of letters and marks. The letter is marked when the
// word holds at least one ASCII letter, no letters of a third script, and
// more Latin letters than letters of the look-alike's script. Latin letters
// inside words of other scripts are not judged: the scans skip ASCII
// without decoding it, and judging it would cost pure ASCII its speed.
#pragma once

#include "documentspans.h"

#include <cstddef>
#include <cstdint>
#include <string>

// The Latin letter that the non-Latin letter looks like, or 0.
char32_t LookAlikeTarget(char32_t codePoint);
// Bit c % 64 of word c / 64, for the code points below U+10000: whether c
// has a target. The scans' quick test, built on first use.
const std::uint64_t *LookAlikeBits();
// Whether a letter with a target lies in the block of 64 code points
// [block * 64, block * 64 + 64).
bool LookAlikeInBlock(std::uint32_t block);
// That letter as the text a fix puts in the look-alike's place; nullptr
// when the letter has none.
const std::string *LookAlikeText(char32_t codePoint);

// Whether the letter at [start, start + length) of the spans, which has a
// target, stands in a word of Latin letters as described above.
bool IsLookAlikeInWord(const TDocumentSpans &spans, std::size_t start, std::size_t length, char32_t codePoint);

// Whether the byte is an ASCII letter.
inline bool IsAsciiLetter(std::uint8_t byte)
{
    return std::uint8_t((byte | 0x20) - 'a') < 26;
}
