// The encoding a document that is not UTF-8 is likely written in, judged
// by ICU's charset detection on a sample around its first bytes outside
// ASCII, among the encodings a conversion to UTF-8 is offered for.
#pragma once

#include "documentspans.h"

#include <string>

struct TEncodingGuess {
    // ICU's name of the encoding ("windows-1252", "ISO-8859-2", "KOI8-R",
    // "UTF-16LE", "Shift_JIS"); empty when there is no guess: the document
    // is ASCII or UTF-8, or like none of the encodings.
    std::string Name;
    // ICU's confidence, 0 to 100.
    int Confidence = 0;

    bool Known() const { return !Name.empty(); }
    // Whether the guess is good enough to act on without asking: short
    // texts give only weak ones.
    bool Sure() const { return Confidence >= 50; }
};

// The likely encoding of the document, from a sample of at most 64 KiB.
TEncodingGuess GuessEncoding(const TDocumentSpans &spans);

// The name as people write it: "Windows-1252" for ICU's "windows-1252".
std::string DisplayEncodingName(const std::string &name);
