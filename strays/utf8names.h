// How a UTF-8 unit is named in the status line and by the command line.
#pragma once

#include "utf8decoder.h"

#include <string>

// "U+2014 EM DASH", "U+0009 TAB", "U+0378" (no name), or for an invalid
// unit "invalid: overlong form"; a bidi opener left open on its line
// "unterminated U+202E RIGHT-TO-LEFT OVERRIDE".
std::string Utf8UnitName(const TUtf8Unit &unit);

// The name and the unit's bytes: "U+2014 EM DASH (E2 80 94)",
// "invalid: overlong form (C0)".
std::string Utf8UnitDescription(const TDocumentSpans &spans, const TUtf8Unit &unit);
