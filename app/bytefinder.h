// Finding a byte pattern in the document's two pieces, at memory speed: each
// piece is searched in place with memmem (or, ignoring ASCII case, by its
// first byte's two cases), and only the few bytes around the join are
// copied. Long searches go in slices, between which a progress callback
// may let events through and stop the search.
#pragma once

#include "documentspans.h"

#include <cstddef>
#include <functional>
#include <string>

struct TFindPattern {
    std::string Bytes;
    bool IgnoreCase = false; // ASCII letters only
};

// Told how many bytes have been searched; returning false stops the search.
using TFindProgress = std::function<bool(std::size_t searched)>;

struct TFindResult {
    std::ptrdiff_t Pos = -1; // the match's first byte; -1: none
    bool Stopped = false;    // the progress callback stopped the search
};

// Bytes searched between two progress reports.
inline constexpr std::size_t kFindSlice = std::size_t(64) << 20;

// The first match that starts at or after from.
TFindResult FindForward(const TDocumentSpans &spans, std::size_t from, const TFindPattern &pattern,
                        const TFindProgress &progress = {});
// The last match that starts before `before`.
TFindResult FindBackward(const TDocumentSpans &spans, std::size_t before, const TFindPattern &pattern,
                         const TFindProgress &progress = {});
// The number of matches that do not overlap, counted from the start; stops
// at limit. Stopped: the callback ended the count early.
struct TFindCount {
    std::size_t Count = 0;
    bool Stopped = false;
};
TFindCount CountMatches(const TDocumentSpans &spans, const TFindPattern &pattern, std::size_t limit,
                        const TFindProgress &progress = {});
