// Line ends of another kind than a file should have (.editorconfig's
// end_of_line): each one is a finding, named for what it is and what the
// file has ("CRLF line end in an LF file"), which --fix turns into the
// file's kind. A finding is one byte, so that a fix never spans two blocks:
// the CR of a CRLF in an LF file (removed), the LF of a lone LF in a CRLF
// file (made CRLF), and so on.
#pragma once

#include "linebreaks.h"

#include <cstddef>
#include <string>
#include <vector>

struct TBlock;

struct TLineEndFinding {
    std::size_t Start = 0;      // in the block: the byte that is replaced
    std::size_t ShownStart = 0; // the whole line end, as the report shows it
    std::size_t ShownLength = 1;
    std::string Name;
    const std::string *Replacement = nullptr;   // of the byte at Start
    const std::string *ShownReplacement = nullptr; // of the whole line end
};

// The findings among the block's own bytes, in order.
void FindForeignLineEnds(const TBlock &block, TLineEndStyle style, std::vector<TLineEndFinding> &found);
