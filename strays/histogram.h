// The byte-value histogram of a document and the first occurrence of values.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "byteclassscan.h"
#include "documentspans.h"

using TByteHistogram = std::array<std::uint64_t, 256>;

// How often each byte value occurs in data[0..size), in one pass.
TByteHistogram ByteHistogram(const std::uint8_t *data, std::size_t size);
// The same over positions [from, to) of a document, and over all of it.
TByteHistogram ByteHistogram(const TDocumentSpans &spans, std::size_t from, std::size_t to);
TByteHistogram ByteHistogram(const TDocumentSpans &spans);

// The first position of each value in `values`, -1 for values that do not
// occur (and for values outside the set). One pass from the start that
// drops each value from the search once found and stops when none is left.
std::array<std::ptrdiff_t, 256> FirstOccurrences(const TDocumentSpans &spans, const TByteSet &values);
// The same among positions [from, to) of the document (positions count from
// the document's start), for counting a large document slice by slice.
std::array<std::ptrdiff_t, 256> FirstOccurrences(const TDocumentSpans &spans, const TByteSet &values,
                                                 std::size_t from, std::size_t to);
