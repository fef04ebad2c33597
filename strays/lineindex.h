// Text coordinates of byte positions: line:column at any offset and the
// offset of any line:column, at the cost of a sum of per-block line-end
// counts plus a scan of the position's block up to it (and, when its line
// began in an earlier block, a backward scan of that block from its end to
// its last line end). Lines end as linebreaks.h says; lines and
// columns are 1-based and a column counts bytes. A line's ending bytes (LF,
// CR, or both of CRLF) belong to the line they end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "blockindex.h"
#include "documentspans.h"
#include "linebreaks.h"

struct TLineColumn {
    std::uint64_t Line = 1;
    std::uint64_t Column = 1;
    std::size_t LineStart = 0;  // offset of the line's first byte

    friend bool operator==(const TLineColumn &, const TLineColumn &) = default;
};

// The per-block line-end counts of one document. Every call after Build
// takes the document as it is now; after each change the owner calls Edit
// before asking anything else.
class TLineIndex {
public:
    // blockTarget: the block length aimed at (small ones put block edges
    // everywhere in tests).
    explicit TLineIndex(std::size_t blockTarget = TBlockIndex<TLineEndCounts>::TargetBlock);

    // Counts the line ends of every block, in one pass.
    void Build(const TDocumentSpans &spans);
    // The same in steps (see TBlockIndex): until Complete, nothing but
    // Complete and CountedBytes may be asked.
    void BeginBuild(const TDocumentSpans &spans) { Blocks.BeginBuild(spans); }
    std::size_t BuildMore(const TDocumentSpans &spans, std::size_t bytes) { return Blocks.BuildMore(spans, bytes); }
    bool Complete() const { return Blocks.Complete(); }
    // Bytes [pos, pos + oldCount) were replaced by newCount bytes; spans is
    // the document after the edit. Recounts only the blocks at the edit.
    void Edit(const TDocumentSpans &spans, std::size_t pos, std::size_t oldCount, std::size_t newCount);

    // The line and column of a position in [0, size]; the size itself (the
    // append position) lies after the last byte of the last line. Positions
    // beyond the size are taken as the size.
    TLineColumn LineColumn(const TDocumentSpans &spans, std::size_t pos) const;
    // The position of line:column, or nothing when the line does not exist
    // or the column lies past the line's end (its ending bytes included; on
    // the last line, the append position is its last column).
    std::optional<std::size_t> Offset(const TDocumentSpans &spans, std::uint64_t line,
                                      std::uint64_t column) const;

    // The document's line ends by kind, and its number of lines.
    TLineEndCounts LineEndCounts() const { return Blocks.Total(); }
    std::uint64_t LineCount() const { return Blocks.Total().Total() + 1; }
    std::size_t Size() const { return Blocks.Size(); }

private:
    std::optional<std::size_t> LineStart(const TDocumentSpans &spans, std::uint64_t line) const;

    TBlockIndex<TLineEndCounts> Blocks;
};
