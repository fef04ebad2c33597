// The walk over a file's blocks that counts the marked units and hands the
// first ones to the report with their line, column and offset. Lines are
// counted only while findings are still to be listed, or, with --diff,
// throughout, to leave out the findings on lines the change did not touch.
#pragma once

#include "diffhunks.h"
#include "inlineallowance.h"
#include "lineposition.h"
#include "markscanner.h"
#include "report.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

struct TListing {
    TReport &Report;
    // The most findings printed per file; all when unset.
    std::optional<std::uint64_t> MaxPerFile;
    // --diff: only findings on these lines are listed and counted; all
    // when null.
    const TChangedLines *Lines = nullptr;
    // A file found by walking a folder: when its first block holds a NUL
    // byte it looks binary and is left out, with nothing reported.
    bool SkipBinary = false;
    // --strict: an inline allowance that allows nothing is a finding.
    bool Strict = false;
};

class TFindingWalk {
public:
    // withSubstitutions: each finding names its replacement (--fix).
    TFindingWalk(const std::string &file, const TMarkScanner &scanner, TListing listing, bool withSubstitutions);

    // Takes in the block's units; returns how many of its marked units a
    // fix replaces (0 unless withSubstitutions).
    std::uint64_t Block(const TBlock &block);

    // Ends the file: with Strict, lists the allowances that allowed
    // nothing and are still open.
    void Finish();

    TFileSummary &Summary() { return FSummary; }
    // The units of the last block that an inline allowance holds (start
    // and end in the block), which a fix leaves as they are.
    const std::vector<std::pair<std::size_t, std::size_t>> &AllowedUnits() const { return FAllowedUnits; }

private:
    bool Listing() const;
    // Whether the unit lies on one of the listing's lines (always true
    // without them); moves the position to it.
    bool OnListedLine(const TBlock &block, const TMarkUnit &unit);
    void List(const TBlock &block, const TMarkUnit &unit, const std::string *replacement, std::string left);
    // With Strict: notes where the allowances found before offset stand,
    // and lists those that ended by then having allowed nothing.
    void PassAllowances(const TBlock &block, std::uint64_t offset);
    void ListUnused(const TInlineAllowance &allowance);

    const std::string &FFile;
    const TMarkScanner &FScanner;
    TListing FListing;
    bool FWithSubstitutions;
    TLinePosition FPosition;
    TFileSummary FSummary;
    TInlineAllowances FAllowances;
    std::vector<std::pair<std::size_t, std::size_t>> FAllowedUnits;
};
