// A document's findings, by the command line's scanner and walk over the
// document held in memory: the same rules, names and substitutions as
// `sorvane --check` gives a file with the same bytes.
#pragma once

#include "report.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class TMarkScanner;

struct TFindingSearch {
    // The bytes whose units are looked at: From and To are unit starts
    // (line starts, or the ends of the text); the rest of the text is
    // context for the rules.
    std::size_t From = 0;
    std::size_t To = std::string_view::npos;
    // The most findings listed; the rest are only counted.
    std::optional<std::uint64_t> Max;
    // Whether each finding names its substitution (a code action needs it).
    bool WithSubstitutions = false;
    // Asked between pieces of the text: true stops the search.
    std::function<bool()> Cancelled;
};

struct TDocumentFindings {
    // In the order of the text; Bytes point into the text, Replacement
    // into the scanner's table.
    std::vector<TFinding> Listed;
    // Every finding in the range, listed or not.
    std::uint64_t Total = 0;
    bool Cancelled = false;
};

TDocumentFindings FindInDocument(std::string_view text, const TMarkScanner &scanner, const TFindingSearch &search);
