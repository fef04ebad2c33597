#include "markscanner.h"

#include "checkrules.h"
#include "utf8sequence.h"

#include <algorithm>

namespace {

// The block as the engine's two pieces (the second one empty).
TDocumentSpans BlockSpans(const std::uint8_t *data, std::size_t size)
{
    return {TByteSpan{data, size}, TByteSpan{}};
}

} // namespace

TMarkScanner::TMarkScanner(TEncoding encoding, const TCheckRules &rules)
{
    FMode.SetEncoding(encoding);
    FMode.SetMarkedBytes(rules.MarkedBytes);
    FMode.SetUtf8Options(rules.Utf8.MarkAllNonAscii, rules.Utf8.Allow);
    FMode.SetSubstitutions(rules.Substitutions);
    FMode.UpdateRules();
    for (const auto &[codePoint, text] : rules.Substitutions.CodePoints)
        FLongestSubstitution = std::max(FLongestSubstitution, text.size());
    for (const auto &[value, text] : rules.Substitutions.Bytes)
        FLongestSubstitution = std::max(FLongestSubstitution, text.size());
}

std::size_t TMarkScanner::Cut(const std::uint8_t *data, std::size_t size, bool atEnd) const
{
    return FMode.CutBeforeLastUnit(BlockSpans(data, size), atEnd);
}

std::size_t TMarkScanner::FixCut(const std::uint8_t *data, std::size_t cut) const
{
    if (FMode.Encoding() != TEncoding::Utf8)
        return cut;
    const TDocumentSpans spans = BlockSpans(data, cut);
    std::size_t at = cut;
    while (at > 0) {
        const TMarkUnit unit = FMode.UnitAt(spans, at - 1);
        const std::string *text = unit.Marked ? Substitution(unit) : nullptr;
        const std::uint8_t lead = data[unit.Start];
        const bool open = lead >= 0xC2 && lead <= 0xF4
                          && DecodeUtf8Sequence(data + unit.Start, cut - unit.Start).Invalid != TInvalidUtf8::None;
        if (!(text && text->empty()) && !open)
            break;
        at = unit.Start;
    }
    return at;
}

TMarkUnit TMarkScanner::NextMarked(const std::uint8_t *data, std::size_t size, std::size_t from, std::size_t to,
                                   bool documentStart) const
{
    return FMode.FindMarkedUnit(BlockSpans(data, size), from, to, {documentStart});
}

std::size_t TMarkScanner::CountMarked(const std::uint8_t *data, std::size_t from, std::size_t to,
                                      bool documentStart) const
{
    return FMode.CountMarked(BlockSpans(data, to), from, to, {documentStart});
}

const std::string &TMarkScanner::Name(const TMarkUnit &unit) const
{
    const auto [known, added] = FNames.try_emplace(unit.Value.Key());
    if (added)
        known->second = FMode.ValueName(unit.Value);
    return known->second;
}

TFixAllResult TMarkScanner::FixAll(const std::uint8_t *data, std::size_t size, bool documentStart,
                                   TByteBuffer output) const
{
    return FMode.FixAllWithTable(BlockSpans(data, size), {documentStart}, std::move(output));
}
