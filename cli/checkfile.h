// --check of one file: reads it once, front to back, in blocks, and hands
// every marked unit to the report with its line, column and offset.
#pragma once

#include "report.h"

#include <optional>
#include <string>

class TMarkScanner;

struct TListing {
    TReport &Report;
    // The most findings printed per file; all when unset.
    std::optional<std::uint64_t> MaxPerFile;
};

// Reports the file from its first line to its summary, or the reason it
// cannot be opened; returns its counts, with Error set when it could not be
// read to the end.
TFileSummary CheckFile(const std::string &file, const TMarkScanner &scanner, TListing listing);
