// Finding the first or last byte of a buffer whose value lies in a set of
// byte values (TByteSet), at memory speed.
//
// The scans look at the positions from..to-1 of data and
// return the position found, or -1 when no byte in that range is in the set.
// The counts give how many bytes of the range are in the set. An empty or
// reversed range (from >= to) finds nothing and counts 0.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "byteset.h"
#include "documentspans.h"

// The ways of scanning: a 256-entry table loop that works everywhere, and
// 16- and 32-byte vector tests on x86 processors that have SSSE3 or AVX2.
enum class TByteScanPath { Table, Ssse3, Avx2 };

// Whether this build and this processor can run the given path.
bool ByteScanPathAvailable(TByteScanPath path);
// The fastest path available, chosen once per run.
TByteScanPath BestByteScanPath();

// First position in [from, to) whose byte is in set; -1 if there is none.
std::ptrdiff_t FindFirstInByteClass(const std::uint8_t *data, std::size_t from, std::size_t to,
                                    const TByteSet &set);
// Last position in [from, to) whose byte is in set; -1 if there is none.
std::ptrdiff_t FindLastInByteClass(const std::uint8_t *data, std::size_t from, std::size_t to,
                                   const TByteSet &set);

// Number of positions in [from, to) whose byte is in set.
std::size_t CountInByteClass(const std::uint8_t *data, std::size_t from, std::size_t to,
                             const TByteSet &set);

// The same scans on a chosen path; a path that is not available falls back
// to the table loop.
std::ptrdiff_t FindFirstInByteClass(TByteScanPath path, const std::uint8_t *data, std::size_t from,
                                    std::size_t to, const TByteSet &set);
std::ptrdiff_t FindLastInByteClass(TByteScanPath path, const std::uint8_t *data, std::size_t from,
                                   std::size_t to, const TByteSet &set);
std::size_t CountInByteClass(TByteScanPath path, const std::uint8_t *data, std::size_t from,
                             std::size_t to, const TByteSet &set);

// The same scans over a document held as two pieces; positions count from
// the start of the first piece.
std::ptrdiff_t FindFirstInByteClass(const TDocumentSpans &spans, std::size_t from, std::size_t to,
                                    const TByteSet &set);
std::ptrdiff_t FindLastInByteClass(const TDocumentSpans &spans, std::size_t from, std::size_t to,
                                   const TByteSet &set);
std::size_t CountInByteClass(const TDocumentSpans &spans, std::size_t from, std::size_t to,
                             const TByteSet &set);
