// Characters judged with their neighbours: a joiner, a variation selector, a
// zero width space, a bidi mark or a no-break space that its properties
// alone would mark is legitimate where the writing of its script or a
// typographic convention puts it. The rules, each from ICU's data:
// - ZWNJ and ZWJ after a virama, or between two letters of a script that
//   joins its letters or has a virama (Arabic, Syriac, Mongolian, the
//   Indic scripts, Sinhala, ...);
// - ZWJ between two pictographs of an emoji sequence; VS15 and VS16 after
//   a character that has an emoji form; tag characters inside a flag's
//   tag sequence (U+1F3F4, tags, U+E007F);
// - VS1..VS14 after a visible character, Mongolian variation selectors
//   after a Mongolian letter, ideographic variation selectors after Han;
// - ZERO WIDTH SPACE after a letter of a script written without spaces
//   (Thai, Lao, Khmer, Myanmar, Tibetan, CJK, ...) or before one, with
//   no space, control or end of text on the other side;
// - LRM, RLM and ALM near right-to-left letters (within the reach);
// - SOFT HYPHEN between two letters (a hyphenation point);
// - NO-BREAK SPACE, NARROW NO-BREAK SPACE, FIGURE SPACE and THIN SPACE in
//   digit grouping, between a number (or a "{0}" placeholder) and its unit
//   or currency, between a word and its number or currency, before : ; ! ?
//   » and after « (French), after an abbreviation's full stop, and between
//   two letters when one of them is not ASCII (between ASCII words, as in
//   code or English text, they stay marked);
//   IDEOGRAPHIC SPACE next to CJK text.
// Everything else these characters do stays marked. A rule looks at most
// Utf8ContextReach bytes on either side of the character.
#pragma once

#include "documentspans.h"

#include <cstddef>
#include <cstdint>

struct TUtf8Unit;

// How far, in bytes, the context rules look on either side of a
// character: an edit changes the marks of characters within this distance,
// and a reader of pieces keeps this much of the neighbouring pieces.
constexpr std::size_t Utf8ContextReach = 4096;

// Whether the character's mark depends on its neighbours.
bool IsContextualCodePoint(char32_t codePoint);

// Whether the character, marked for its properties, is legitimate between
// these two neighbours judged from them alone (0 for none): ZWNJ or ZWJ
// after a virama or between two letters of a script that uses joiners, a
// ZWJ between two pictographs of an emoji sequence, VS15 or VS16 after a
// character with an emoji form. False says nothing more; LegitimateInContext decides. The
// scans' quick test for the joiners and selectors of emoji.
bool LegitimateBetween(char32_t before, char32_t c, char32_t after);

// Bit tables of the first two planes (bit c of word c >> 6) of the
// characters a ZWJ of an emoji sequence may stand after (pictographs) and
// before (pictographs and emoji components), as LegitimateBetween reads
// them; the vector scan makes rows of them.
const std::uint64_t *EmojiJoinerBeforeBits();
const std::uint64_t *EmojiJoinerAfterBits();

// Bit tables of the first two planes, as the above, of the characters
// LegitimateBetween takes before a variation selector (those with an emoji
// form) and before any ZWJ or ZWNJ (the viramas).
const std::uint64_t *SelectorBaseBits();
const std::uint64_t *ViramaBits();

// Whether the valid unit, marked for its properties, is legitimate where it
// stands in the spans.
bool LegitimateInContext(const TDocumentSpans &spans, const TUtf8Unit &unit);
