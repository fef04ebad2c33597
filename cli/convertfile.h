// --fix --convert-from: a whole file converted from another encoding to
// UTF-8 with the safe save. A file that is already valid UTF-8 is left as it
// is, and so is one with bytes the encoding does not map: nothing is guessed.
#pragma once

#include "utf8conversion.h"

#include <string>

struct TConversionOutcome {
    // What was done, for standard output; empty on an error.
    std::string Done;
    // Why the file was not converted; empty when it was (or needed not be).
    std::string Error;
};

// from: an encoding ICU knows, or "auto" for the one the file looks like;
// mark: what becomes of the byte-order mark at the start of the result.
TConversionOutcome ConvertFile(const std::string &file, const std::string &from, bool dryRun,
                               TByteOrderMark mark = TByteOrderMark::Keep);
