#include "markscanner.h"

#include "blockreader.h"
#include "checkrules.h"
#include "utf8context.h"
#include "utf8scan.h"
#include "utf8sequence.h"

#include <algorithm>

namespace {

// The bytes a block shares with its neighbours on each side: the reach of
// the context rules, and a character's length more.
constexpr std::size_t Margin = Utf8ContextReach + 4;
// The largest block a fix lets grow to keep removals with what follows them.
constexpr std::size_t FixGrowthLimit = std::size_t(64) << 20;

TDocumentSpans BlockSpans(const std::uint8_t *data, std::size_t size)
{
    return {TByteSpan{data, size}, TByteSpan{}};
}

TDocumentSpans SpansOf(const TBlock &block)
{
    return BlockSpans(block.Data, block.Size);
}

} // namespace

TMarkScanner::TMarkScanner(TEncoding encoding, const TCheckRules &rules, const TEncodingGuess &detected)
{
    FMode.SetEncoding(encoding);
    FMode.SetDetectedEncoding(detected);
    FMode.SetMarkedBytes(rules.MarkedBytes);
    FMode.SetUtf8Options(rules.Utf8.Classes, rules.Utf8.Allow);
    FMode.SetSubstitutions(rules.Substitutions);
    FMode.UpdateRules();
    for (const auto &[codePoint, text] : rules.Substitutions->CodePoints)
        FLongestSubstitution = std::max(FLongestSubstitution, text.size());
    for (const auto &[value, text] : rules.Substitutions->Bytes)
        FLongestSubstitution = std::max(FLongestSubstitution, text.size());
}

TEncoding TMarkScanner::EncodingFor(TEncoding setting, const TBlockReader &reader)
{
    return ResolveEncoding(setting, BlockSpans(reader.Data(), reader.Size()));
}

bool TMarkScanner::ForEachBlock(TBlockReader &reader, const std::function<bool(const TBlock &)> &visit,
                                TBlockPurpose purpose, std::size_t firstBegin, std::uint64_t ownEnd) const
{
    std::size_t keep = 0;
    std::size_t begin = firstBegin;
    for (bool have = reader.Size() > 0 && reader.Error().empty(); have; have = reader.Next(keep)) {
        TBlock block{reader.Data(), reader.Size(), begin, begin, reader.Offset()};
        // A part's last block ends at its end, before the context after it.
        const bool last = reader.AtEnd() || (ownEnd != UINT64_MAX && block.Offset + block.Size >= ownEnd + Margin);
        if (last) {
            block.Cut = std::size_t(std::min<std::uint64_t>(block.Size, ownEnd - block.Offset));
        } else {
            block.Cut = OwnEnd(block.Data, block.Size, begin);
            // A fix waits for the bytes after a block that ends in removals
            // or invalid starts; a block made only of them takes in more,
            // up to a bound on the memory this may hold.
            const std::size_t fixCut = purpose == TBlockPurpose::Fix ? FixCut(block, begin, block.Cut) : block.Cut;
            if (fixCut > begin || block.Size < FixGrowthLimit)
                block.Cut = fixCut;
        }
        if (!visit(block) || last)
            break;
        keep = ContextStart(block.Cut);
        begin = block.Cut - keep;
    }
    return reader.Error().empty();
}

std::size_t TMarkScanner::OwnEnd(const std::uint8_t *data, std::size_t size, std::size_t begin) const
{
    // Units at a character boundary, a margin before the end: the next
    // block completes the last characters and judges them.
    if (size <= begin + Margin)
        return begin;
    return std::max(begin, FMode.UnitStartHolding(BlockSpans(data, size), size - Margin));
}

std::size_t TMarkScanner::ContextBytes()
{
    return Margin;
}

std::size_t TMarkScanner::ContextStart(std::size_t cut)
{
    return cut > Margin ? cut - Margin : 0;
}

std::size_t TMarkScanner::FixCut(const TBlock &block, std::size_t from, std::size_t cut) const
{
    if (FMode.Encoding() != TEncoding::Utf8)
        return cut;
    const TDocumentSpans spans = SpansOf(block);
    std::size_t at = cut;
    while (at > from) {
        const TMarkUnit unit = FMode.UnitAt(spans, at - 1);
        const std::string *text = unit.Marked ? Substitution(unit) : nullptr;
        const std::uint8_t lead = block.Data[unit.Start];
        const bool open = lead >= 0xC2 && lead <= 0xF4
                          && DecodeUtf8Sequence(block.Data + unit.Start, cut - unit.Start).Invalid != TInvalidUtf8::None;
        if (!(text && text->empty()) && !open)
            break;
        at = std::max(from, unit.Start);
    }
    return at;
}

std::size_t TMarkScanner::FixPieceEnd(const TBlock &block, std::size_t from, std::size_t limit) const
{
    const TDocumentSpans spans = SpansOf(block);
    for (std::size_t length = limit; from + length < block.Cut; length *= 2) {
        const std::size_t end = FixCut(block, from, std::max(from, FMode.UnitStartHolding(spans, from + length)));
        if (end > from)
            return end;
    }
    return block.Cut;
}

TMarkUnit TMarkScanner::NextMarked(const TBlock &block, std::size_t from) const
{
    return FMode.FindMarkedUnit(SpansOf(block), from, block.Cut, {block.StartsDocument()});
}

std::size_t TMarkScanner::CountMarked(const TBlock &block, std::size_t from) const
{
    return FMode.CountMarked(SpansOf(block), from, block.Cut, {block.StartsDocument()});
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
