#include "inlineallowance.h"

#include "bytesearch.h"
#include "markscanner.h"
#include "utf8rules.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace {

constexpr std::string_view Marker = "sorvane-allow";

bool LineEnd(const std::uint8_t *data, std::size_t size, std::size_t at)
{
    // A CR that an LF follows ends its line at the LF.
    return data[at] == '\n' || (data[at] == '\r' && (at + 1 >= size || data[at + 1] != '\n'));
}

bool Separator(std::uint8_t c)
{
    return c == ' ' || c == '\t' || c == ',' || c == ':' || c == '=';
}

// Reads the words after the marker, up to the line's end or the first word
// that is neither a code point nor a class name.
void ReadWords(const std::uint8_t *data, std::size_t size, std::size_t at, TInlineAllowance &allowance)
{
    allowance.Text = std::string(Marker);
    for (;;) {
        while (at < size && Separator(data[at]))
            ++at;
        std::size_t end = at;
        while (end < size && !Separator(data[end]) && data[end] != '\n' && data[end] != '\r')
            ++end;
        if (end == at)
            return;
        const std::string_view word(reinterpret_cast<const char *>(data + at), end - at);
        char32_t codePoint = 0;
        TMarkClasses classes;
        std::string bad;
        if (ParseCodePointLabel(word, codePoint)) {
            allowance.CodePoints.push_back(codePoint);
        } else if (word != "all" && ParseMarkClasses(word, classes, bad)) {
            for (int c = 0; c < MarkClassCount; ++c)
                if (classes.Has(TMarkClass(c)))
                    allowance.Classes = allowance.Classes.With(TMarkClass(c));
        } else {
            return;
        }
        allowance.Text += ' ';
        allowance.Text += word;
        at = end;
    }
}

} // namespace

void TInlineAllowances::CloseLines(TInlineAllowance &allowance, const TBlock &block, std::size_t from) const
{
    for (std::size_t at = from; at < block.Size && allowance.LineEndsToGo > 0; ++at) {
        const void *next = std::memchr(block.Data + at, '\n', block.Size - at);
        const void *cr = std::memchr(block.Data + at, '\r', block.Size - at);
        const std::size_t stop = std::min(next ? std::size_t(static_cast<const std::uint8_t *>(next) - block.Data) : block.Size,
                                          cr ? std::size_t(static_cast<const std::uint8_t *>(cr) - block.Data) : block.Size);
        if (stop >= block.Size)
            break;
        at = stop;
        // A CR at the block's very end waits for the byte after it.
        if (block.Data[at] == '\r' && at + 1 >= block.Size)
            break;
        if (LineEnd(block.Data, block.Size, at) && --allowance.LineEndsToGo == 0)
            allowance.End = block.Offset + at + 1;
    }
}

void TInlineAllowances::Scan(const TBlock &block)
{
    // Those still open look for their line ends in the block's own bytes.
    for (TInlineAllowance &allowance : FOpen)
        if (allowance.LineEndsToGo > 0 && allowance.Marker < block.Offset + block.Begin)
            CloseLines(allowance, block, block.Begin);
    FindMarkers(block, block.Begin);
}

void TInlineAllowances::ScanLastLines(const TBlock &block)
{
    for (TInlineAllowance &allowance : FOpen)
        if (allowance.LineEndsToGo > 0 && allowance.Marker < block.Offset + block.Begin)
            CloseLines(allowance, block, block.Begin);
    // Back from the cut over two line ends (a CR before an LF is not one of
    // its own); a marker before them ends its next line before the cut.
    std::size_t from = block.Cut;
    for (int ends = 0; ends < 2 && from > block.Begin;) {
        const auto *lf = static_cast<const std::uint8_t *>(memrchr(block.Data + block.Begin, '\n', from - block.Begin));
        // A CR matters only after the last LF.
        const std::size_t after = lf ? std::size_t(lf - block.Data) + 1 : block.Begin;
        const auto *cr = static_cast<const std::uint8_t *>(memrchr(block.Data + after, '\r', from - after));
        if (!lf && !cr) {
            from = block.Begin;
            break;
        }
        from = std::size_t(std::max(lf ? lf : cr, cr ? cr : lf) - block.Data);
        if (LineEnd(block.Data, block.Size, from))
            ++ends;
    }
    FindMarkers(block, from);
}

void TInlineAllowances::FindMarkers(const TBlock &block, std::size_t from)
{
    // Markers that start before the cut; the bytes past it are context
    // that may be the whole rest of a document, not to be read for each
    // block.
    const std::size_t end = std::min(block.Size, block.Cut + Marker.size() - 1);
    for (std::size_t at = from; at < block.Cut;) {
        const std::ptrdiff_t found = FindBytes(block.Data + at, end - at, Marker);
        if (found < 0)
            break;
        const std::size_t marker = at + std::size_t(found);
        if (marker >= block.Cut)
            break;
        TInlineAllowance allowance;
        allowance.Marker = block.Offset + marker;
        std::size_t lineStart = marker;
        while (lineStart > 0 && block.Data[lineStart - 1] != '\n' && block.Data[lineStart - 1] != '\r')
            --lineStart;
        allowance.Start = block.Offset + lineStart;
        ReadWords(block.Data, block.Size, marker + Marker.size(), allowance);
        CloseLines(allowance, block, marker);
        FOpen.push_back(std::move(allowance));
        at = marker + Marker.size();
    }
}

bool TInlineAllowances::Allows(std::uint64_t offset, const TMarkValue &value, const char *className)
{
    char32_t codePoint = 0;
    if (value.IsByte)
        codePoint = value.Byte;
    else if (value.Char.Invalid == TInvalidUtf8::None)
        codePoint = value.Char.CodePoint;
    bool allowed = false;
    for (TInlineAllowance &allowance : FOpen) {
        if (offset < allowance.Start || offset >= allowance.End)
            continue;
        bool inClass = false;
        for (int c = 0; c < MarkClassCount && !inClass; ++c)
            inClass = allowance.Classes.Has(TMarkClass(c)) && std::strcmp(MarkClassName(TMarkClass(c)), className) == 0;
        const bool listed = (value.IsByte || value.Char.Invalid == TInvalidUtf8::None)
                            && std::find(allowance.CodePoints.begin(), allowance.CodePoints.end(), codePoint)
                                   != allowance.CodePoints.end();
        if (inClass || listed) {
            allowance.Used = true;
            allowed = true;
        }
    }
    return allowed;
}

std::vector<TInlineAllowance> TInlineAllowances::TakeEnded(std::uint64_t offset)
{
    std::vector<TInlineAllowance> ended;
    std::erase_if(FOpen, [&](TInlineAllowance &allowance) {
        if (allowance.End > offset && offset != std::numeric_limits<std::uint64_t>::max())
            return false;
        ended.push_back(std::move(allowance));
        return true;
    });
    return ended;
}
