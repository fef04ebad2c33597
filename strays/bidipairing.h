// Whether a bidirectional embedding, override or isolate is closed on its
// line, following the pairing of Unicode's bidi algorithm: an isolate
// (LRI, RLI, FSI) is closed by the PDI that matches it (BD9), an embedding
// or override (LRE, RLE, LRO, RLO) by the PDF at its isolate level that is
// not taken by an embedding opened after it, or by the PDI that closes an
// isolate it lies in. A line ends at a paragraph separator (LF, CR, U+2029
// and the others of bidi class B). An opener left open reaches into the
// text after it: it is named "unterminated" and listed first.
//
// Only the lines that hold such a control pay for this: the scan looks for
// the controls' lead byte and decodes nothing else, at most
// Utf8ContextReach bytes on either side, and a nesting deeper than the
// algorithm's 125 levels counts as not closed.
#pragma once

#include "documentspans.h"

#include <cstddef>

// Whether the code point opens an embedding, override or isolate
// (U+202A..U+202E but PDF, U+2066..U+2068).
bool IsBidiOpener(char32_t codePoint);

// Whether the opener at [start, start + length) is closed on its line.
bool BidiOpenerClosedOnLine(const TDocumentSpans &spans, std::size_t start, std::size_t length, char32_t codePoint);
