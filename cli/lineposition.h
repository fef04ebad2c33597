// The line and column of a position in a file read front to back, kept up
// to date block by block from the line ends counted on the way, so that no
// byte is read twice.
//
// Lines end at LF, at CRLF (at its LF) and at a CR that no LF follows;
// lines and columns count from 1. A column counts bytes, or, when counting
// characters, the units of the UTF-8 reading: every byte that does not
// continue a sequence, and each marked unit as one.
#pragma once

#include <cstddef>
#include <cstdint>

class TLinePosition {
public:
    explicit TLinePosition(bool countCharacters) : FCountCharacters(countCharacters) {}

    // Takes in the bytes from the position reached so far up to offset.
    // block holds the file's bytes from blockOffset on, through offset at
    // least; next is the byte at offset, or -1 at the end of the file.
    void AdvanceTo(const std::uint8_t *block, std::uint64_t blockOffset, std::uint64_t offset, int next);
    // Takes in one marked unit of length bytes at the position reached, as
    // one column (or as a line end, when it is one).
    void StepOver(const std::uint8_t *unit, std::size_t length, int next);

    std::uint64_t Offset() const { return FOffset; }
    std::uint64_t Line() const { return FLine; }
    std::uint64_t Column() const
    {
        return 1 + (FCountCharacters ? FCharactersInLine : FOffset - FLineStart);
    }

private:
    bool FCountCharacters;
    std::uint64_t FOffset = 0;
    std::uint64_t FLine = 1;
    std::uint64_t FLineStart = 0;
    std::uint64_t FCharactersInLine = 0; // from FLineStart to FOffset
};
