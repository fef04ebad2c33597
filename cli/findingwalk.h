// The walk over a file's blocks that counts the marked units and hands the
// first ones to the report with their line, column and offset. Lines are
// counted only while findings are still to be listed, or, with --diff,
// throughout, to leave out the findings on lines the change did not touch.
#pragma once

#include "diffhunks.h"
#include "inlineallowance.h"
#include "lineendcheck.h"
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
    // The line ends the file should have (.editorconfig's end_of_line);
    // others are findings. None: not checked.
    TLineEndStyle EndOfLine = TLineEndStyle::None;
    // -q with --check: a file's first finding settles what the exit status
    // says of it, so the rest of the file is not read.
    bool FirstFindingSettles = false;
    // A file found by walking a folder is known to be a regular file
    // (TBlockReader::OpenWalked).
    bool Walked = false;
};

// A unit that a fix treats apart from "Fix all": kept as it is (an inline
// allowance holds it), or given a replacement of its own (a line end).
struct TSeparateUnit {
    std::size_t Start = 0; // in the block
    std::size_t End = 0;
    const std::string *Replacement = nullptr; // null: kept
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
    // Whether the rest of the file can be left unread.
    bool Settled() const { return FListing.FirstFindingSettles && FSummary.Marked > 0; }
    // The units of the last block that a fix treats apart, in order.
    const std::vector<TSeparateUnit> &SeparateUnits() const { return FSeparateUnits; }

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
    // Ends the block: the allowances and the position move past its cut.
    void Passed(const TBlock &block);
    // Counts and lists a line end of the wrong kind; returns whether a fix
    // replaces it.
    bool LineEnd(const TBlock &block, const TLineEndFinding &lineEnd);

    const std::string &FFile;
    const TMarkScanner &FScanner;
    TListing FListing;
    bool FWithSubstitutions;
    TLinePosition FPosition;
    TFileSummary FSummary;
    TInlineAllowances FAllowances;
    std::vector<TSeparateUnit> FSeparateUnits;
    std::vector<TLineEndFinding> FLineEnds;
};
