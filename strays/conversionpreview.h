// What a conversion to UTF-8 would change, for the window to show before it
// converts: each distinct byte value outside ASCII with the character it
// becomes, how often it occurs and where first. Encodings of more than one
// byte a character list the characters of the result instead.
#pragma once

#include "documentspans.h"

#include <cstdint>
#include <string>
#include <vector>

struct TConversionChange {
    std::string Bytes;     // the bytes in the document; empty for a character of the result
    std::string Character; // its UTF-8; empty when the encoding does not map the bytes
    std::uint64_t Count = 0;
    std::uint64_t First = 0; // the offset of the first, in the document
};

struct TConversionPreview {
    std::vector<TConversionChange> Changes; // by first occurrence
    bool MarkAtStart = false;               // the result begins with a byte-order mark
    std::uint64_t Unmapped = 0;             // byte sequences the encoding does not map
    std::vector<std::uint64_t> UnmappedOffsets;
    std::string Encoding;                   // the encoding's name as IANA lists it
};

// Converts the document from the encoding; raises std::invalid_argument
// for an encoding ICU does not know.
TConversionPreview PreviewConversion(const TDocumentSpans &spans, const std::string &encoding);
