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

    // Takes in the block's units; returns how many of its marked units a
    // fix replaces (0 unless withSubstitutions).
    std::uint64_t Block(const TBlock &block);

    TFileSummary &Summary() { return FSummary; }

private:
    bool Listing() const;
    void List(const TBlock &block, const TMarkUnit &unit, const std::string *replacement, std::string left);

    const std::string &FFile;
    const TMarkScanner &FScanner;
    TListing FListing;
    bool FWithSubstitutions;
    TLinePosition FPosition;
    TFileSummary FSummary;
};
