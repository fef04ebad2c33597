// The marked units of bytes that come in pieces, counted as one document:
// each unit is judged with the bytes around it, across the pieces, as the
// blocks of a file are. --fix counts what is left in what it writes so.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class TMarkScanner;

class TMarkedCount {
public:
    explicit TMarkedCount(const TMarkScanner &scanner) : FScanner(scanner) {}

    // The next bytes of the document.
    void Add(const std::uint8_t *data, std::size_t size);
    // The count over all bytes added, once the last piece is in.
    std::uint64_t Finish();

private:
    // Counts the units of the held bytes that start in [FBegin, cut) and
    // keeps from them what the next units are judged with.
    void CountUpTo(std::size_t cut);

    const TMarkScanner &FScanner;
    std::vector<std::uint8_t> FHeld; // context, then bytes not yet counted
    std::size_t FBegin = 0;          // the first held byte not yet counted
    std::uint64_t FOffset = 0;       // of FHeld[0] in the document
    std::uint64_t FCount = 0;
};
