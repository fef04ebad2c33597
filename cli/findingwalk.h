// The walk over a file's blocks that counts the marked units and hands the
// first ones to the report with their line, column and offset. Lines are
// counted only while findings are still to be listed.
#pragma once

#include "lineposition.h"
#include "markscanner.h"
#include "report.h"

#include <optional>
#include <string>

struct TListing {
    TReport &Report;
    // The most findings printed per file; all when unset.
    std::optional<std::uint64_t> MaxPerFile;
};

class TFindingWalk {
public:
    // withSubstitutions: each finding names its replacement (--fix).
    TFindingWalk(const std::string &file, const TMarkScanner &scanner, TListing listing, bool withSubstitutions);

    // Takes in the units of data[0, cut), a cut of the block data[0, size)
    // that starts at offset in the file; returns how many of its marked
    // units have a substitution (0 unless withSubstitutions).
    std::uint64_t Block(const std::uint8_t *data, std::size_t size, std::size_t cut, std::uint64_t offset);

    TFileSummary &Summary() { return FSummary; }

private:
    bool Listing() const;
    void List(const std::uint8_t *data, std::size_t size, std::uint64_t offset, const TMarkUnit &unit,
              const std::string *replacement);

    const std::string &FFile;
    const TMarkScanner &FScanner;
    TListing FListing;
    bool FWithSubstitutions;
    TLinePosition FPosition;
    TFileSummary FSummary;
};
