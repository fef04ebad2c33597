// What the user typed into Go to: an offset (hexadecimal with 0x, or
// decimal) or a line and column ("12:5", both counted from 1).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

struct TGotoTarget {
    enum class TKind { Invalid, Offset, LineColumn };
    TKind Kind = TKind::Invalid;
    std::uint64_t Offset = 0; // Kind Offset: the byte position, from 0
    std::uint64_t Line = 0;   // Kind LineColumn: from 1
    std::uint64_t Column = 0; // Kind LineColumn: from 1, counting bytes
    std::string Error;        // Kind Invalid: why the text was refused
};

// Reads the text (spaces around it and around the colon are ignored). A
// text that is none of the accepted forms gives Kind Invalid with a
// sentence saying what is wrong.
TGotoTarget ParseGotoTarget(std::string_view text);
