#include "markscanner.h"

#include "blockreader.h"
#include "checkrules.h"
#include "utf8context.h"
#include "utf8scan.h"

namespace {

// The bytes a block shares with its neighbours on each side: the reach of
// the context rules, and a character's length more.
constexpr std::size_t Margin = Utf8ContextReach + 4;

TDocumentSpans BlockSpans(const std::uint8_t *data, std::size_t size)
{
    return {TByteSpan{data, size}, TByteSpan{}};
}

TDocumentSpans SpansOf(const TBlock &block)
{
    return BlockSpans(block.Data, block.Size);
}

} // namespace

TMarkScanner::TMarkScanner(TEncoding encoding, const TCheckRules &rules)
{
    FMode.SetEncoding(encoding);
    FMode.SetMarkedBytes(rules.MarkedBytes);
    FMode.SetUtf8Options(rules.Utf8.Classes, rules.Utf8.Allow);
    FMode.SetSubstitutions(rules.Substitutions);
    FMode.UpdateRules();
}

TEncoding TMarkScanner::EncodingFor(TEncoding setting, const TBlockReader &reader)
{
    return ResolveEncoding(setting, BlockSpans(reader.Data(), reader.Size()));
}

bool TMarkScanner::ForEachBlock(TBlockReader &reader, const std::function<void(const TBlock &)> &visit) const
{
    std::size_t keep = 0;
    std::size_t begin = 0;
    for (bool have = reader.Size() > 0 && reader.Error().empty(); have; have = reader.Next(keep)) {
        TBlock block{reader.Data(), reader.Size(), begin, begin, reader.Offset()};
        const TDocumentSpans spans = SpansOf(block);
        if (reader.AtEnd()) {
            block.Cut = block.Size;
        } else if (block.Size > begin + Margin) {
            // Units at a character boundary, a margin before the end: the
            // next block completes the last characters and judges them.
            block.Cut = std::max(begin, Utf8UnitStart(spans, block.Size - Margin));
        }
        visit(block);
        keep = block.Cut > Margin ? block.Cut - Margin : 0;
        begin = block.Cut - keep;
    }
    return reader.Error().empty();
}

TMarkUnit TMarkScanner::NextMarked(const TBlock &block, std::size_t from) const
{
    return FMode.FindMarkedUnit(SpansOf(block), from, block.Cut, {block.StartsDocument()});
}

std::size_t TMarkScanner::CountMarked(const TBlock &block, std::size_t from) const
{
    return FMode.CountMarked(SpansOf(block), from, block.Cut, {block.StartsDocument()});
}

std::size_t TMarkScanner::CountMarkedIn(const std::uint8_t *data, std::size_t size, bool documentStart) const
{
    return FMode.CountMarked(BlockSpans(data, size), 0, size, {documentStart});
}

const std::string &TMarkScanner::Name(const TMarkUnit &unit) const
{
    const auto [known, added] = FNames.try_emplace(unit.Value.Key());
    if (added)
        known->second = FMode.ValueName(unit.Value);
    return known->second;
}

std::string TMarkScanner::LeftReason(const TBlock &block, const TMarkUnit &unit) const
{
    return FMode.WholeCharacterNote(SpansOf(block), unit.Start);
}

TFixAllResult TMarkScanner::FixAll(const TBlock &block, TByteBuffer output) const
{
    return FMode.FixAllWithTable(SpansOf(block), {block.StartsDocument()}, std::move(output),
                                 {block.Begin, block.Cut});
}
