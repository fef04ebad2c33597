// "Fix all": the document rebuilt in one pass with marked units replaced by
// their substitutions.
//
// The new content is written front to back from the two pieces: each run of
// unchanged bytes is copied once and each replaced unit's text is written
// in its place, so the cost is one copy of the document plus the scan,
// whatever the number of occurrences.
#pragma once

#include "bytebuffer.h"
#include "byteclassscan.h"
#include "documentspans.h"
#include "substitutions.h"
#include "utf8decoder.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

// Each function below writes the new content into `output`, emptied first:
// passing the Bytes of an earlier result reuses memory that is already in
// place, which matters because the first write to fresh memory costs more
// than the copy itself.
struct TFixAllResult {
    std::size_t Count = 0;  // units (Bytes mode: bytes) replaced
    TByteBuffer Bytes;      // the whole new content
};

// The part of the document a fix writes: [From, To), the whole document by
// default. Units that start in it are fixed, and the bytes around it are
// read as context only.
struct TFixRange {
    std::size_t From = 0;
    std::size_t To = SIZE_MAX;
};

// Bytes mode never changes a byte that belongs to a valid UTF-8 character of
// two or more bytes: replacing one byte would break the character.

// Bytes mode: every byte of the value replaced by the text.
TFixAllResult FixAllByteValue(const TDocumentSpans &spans, std::uint8_t value, std::string_view replacement,
                              TByteBuffer output = {});
// UTF-8 mode: every marked unit of the value replaced by the text. Only
// marked units count, so a byte-order mark at the first byte stays. For a
// run of mojibake, every run undone through the same code pages is
// replaced by its own repair.
TFixAllResult FixAllUtf8Value(const TDocumentSpans &spans, const TUtf8Marker &marker, TUtf8Value value,
                              std::string_view replacement, TUtf8Context context = {}, TByteBuffer output = {});

// Bytes mode: every byte of the marked set that has a substitution.
TFixAllResult FixAllBytesWithTable(const TDocumentSpans &spans, const TByteSet &marked,
                                   const TSubstitutions &table, TByteBuffer output = {}, TFixRange range = {});
// UTF-8 mode: every marked character that has a substitution (invalid
// units have none and stay).
TFixAllResult FixAllUtf8WithTable(const TDocumentSpans &spans, const TUtf8Marker &marker,
                                  const TSubstitutions &table, TUtf8Context context = {},
                                  TByteBuffer output = {}, TFixRange range = {});
