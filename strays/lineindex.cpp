/*
 * Maps positions to line and column and back. It keeps a block structure whose value per block is
 * the line-end counts from CountLineEndKinds. Build fills the structure, and Edit updates it after
 * each change to the document. Each query adds the counts of the whole blocks before a position to
 * a scan of just part of one block.
 */
#include "lineindex.h"

#include <algorithm>

TLineIndex::TLineIndex(std::size_t blockTarget)
    : Blocks([](const TDocumentSpans &spans, std::size_t from, std::size_t to) {
          return CountLineEndKinds(spans, from, to);
      }, blockTarget)
{
}

void TLineIndex::Build(const TDocumentSpans &spans)
{
    Blocks.Build(spans);
}

void TLineIndex::Edit(const TDocumentSpans &spans, std::size_t pos, std::size_t oldCount, std::size_t newCount)
{
    Blocks.Edit(spans, pos, oldCount, newCount);
}

TLineColumn TLineIndex::LineColumn(const TDocumentSpans &spans, std::size_t pos) const
{
    // Clamping to the smaller of the indexed length and the document length turns a position past
    // the end into the end.
    pos = std::min({pos, Blocks.Size(), TotalSize(spans)});
    const auto place = Blocks.PlaceOf(pos);
    TLineColumn result;
    // For example, with 3 line ends in earlier blocks and 2 between the block start and pos, the
    // line is 6.
    result.Line = 1 + Blocks.CountBefore(place.Block).Total() +
                  CountLineEndKinds(spans, place.Start, pos).Total();
    const std::ptrdiff_t lastEnd = FindLastLineEnd(spans, place.Start, pos);
    if (lastEnd >= 0) {
        // The line starts after its last line-ending byte, which is the LF of a CRLF.
        result.LineStart = std::size_t(lastEnd) + 1;
    } else if (result.Line > 1) {
        // The line began in the nearest earlier block that has a line end.
        std::size_t block = place.Block, start = place.Start;
        // This walk ends because Line > 1 means some earlier block has a line end. start moves
        // back to the beginning of each block passed.
        do {
            start -= Blocks.BlockLength(--block);
        } while (Blocks.BlockCount(block).Total() == 0);
        result.LineStart = std::size_t(FindLastLineEnd(spans, start, start + Blocks.BlockLength(block))) + 1;
    }
    result.Column = pos - result.LineStart + 1;
    return result;
}

std::optional<std::size_t> TLineIndex::LineStart(const TDocumentSpans &spans, std::uint64_t line) const
{
    if (line == 0 || line > LineCount())
        return std::nullopt;
    // Line n starts after the (n - 1)th line end.
    std::uint64_t skip = line - 1;
    std::size_t start = 0, block = 0;
    // Whole blocks are skipped while the remaining count exceeds theirs. For example, skip 5 over
    // blocks holding 3 and 4 line ends leaves skip 2 and stops in the second block.
    for (; skip > 0; start += Blocks.BlockLength(block++)) {
        if (block == Blocks.BlockCount())
            return std::nullopt;
        const std::uint64_t inBlock = Blocks.BlockCount(block).Total();
        if (skip <= inBlock)
            break;
        skip -= inBlock;
    }
    std::size_t pos = start;
    // Each search starts after the previous line end and stays within this block.
    for (; skip > 0; --skip)
        pos = std::size_t(FindFirstLineEnd(spans, pos, start + Blocks.BlockLength(block))) + 1;
    return pos;
}

std::optional<std::size_t> TLineIndex::Offset(const TDocumentSpans &spans, std::uint64_t line,
                                              std::uint64_t column) const
{
    const std::optional<std::size_t> start = LineStart(spans, line);
    const std::size_t size = std::min(Blocks.Size(), TotalSize(spans));
    // Checking *start > size first keeps size - *start from wrapping. Column may reach one past
    // the last byte.
    if (!start || *start > size || column == 0 || column - 1 > size - *start)
        return std::nullopt;
    // The column lies on the line when the position is still on it.
    const std::size_t pos = *start + std::size_t(column - 1);
    if (LineColumn(spans, pos).Line != line)
        return std::nullopt;
    return pos;
}
