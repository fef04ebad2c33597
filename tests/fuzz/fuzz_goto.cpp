// Go to on any input: the parser on the text typed, and the line index on
// any document in two pieces with blocks of any size, before and after an
// edit, against a plain count of lines and columns from the first byte.
// Input: a block size, a split, an edit, the typed text up to a 0 byte,
// then the document.
#include "gotoparse.h"
#include "lineindex.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// The parser gives back what it read when that is written out plainly.
void CheckParser(std::string_view text)
{
    const TGotoTarget target = ParseGotoTarget(text);
    if (target.Kind == TGotoTarget::TKind::Invalid) {
        if (target.Error.empty())
            __builtin_trap();
    } else if (target.Kind == TGotoTarget::TKind::Offset) {
        char hex[24];
        std::snprintf(hex, sizeof hex, "0x%llX", static_cast<unsigned long long>(target.Offset));
        if (ParseGotoTarget(hex).Offset != target.Offset || ParseGotoTarget(std::to_string(target.Offset)).Offset != target.Offset)
            __builtin_trap();
    } else {
        const TGotoTarget again = ParseGotoTarget(" " + std::to_string(target.Line) + " : " + std::to_string(target.Column));
        if (target.Line == 0 || target.Column == 0 || again.Line != target.Line || again.Column != target.Column)
            __builtin_trap();
    }
}

// Line and column of every position up to the size, counted plainly: a
// line ends after LF, after a CR that no LF follows, and after CRLF.
std::vector<TLineColumn> PlainPositions(const std::vector<std::uint8_t> &bytes)
{
    std::vector<TLineColumn> positions;
    TLineColumn at;
    for (std::size_t pos = 0; pos <= bytes.size(); ++pos) {
        positions.push_back(at);
        if (pos == bytes.size())
            break;
        const bool end = bytes[pos] == '\n' || (bytes[pos] == '\r' && (pos + 1 == bytes.size() || bytes[pos + 1] != '\n'));
        if (end)
            at = {at.Line + 1, 1, pos + 1};
        else
            ++at.Column;
    }
    return positions;
}

void CheckIndex(const TLineIndex &index, const std::vector<std::uint8_t> &bytes, std::size_t split)
{
    split = std::min(split, bytes.size());
    const std::vector<std::uint8_t> first(bytes.begin(), bytes.begin() + std::ptrdiff_t(split));
    const std::vector<std::uint8_t> second(bytes.begin() + std::ptrdiff_t(split), bytes.end());
    const TDocumentSpans spans = {TByteSpan{first.data(), first.size()}, TByteSpan{second.data(), second.size()}};
    const std::vector<TLineColumn> plain = PlainPositions(bytes);
    if (index.Size() != bytes.size() || index.LineCount() != plain.back().Line)
        __builtin_trap();
    for (std::size_t pos = 0; pos <= bytes.size(); ++pos) {
        if (!(index.LineColumn(spans, pos) == plain[pos]))
            __builtin_trap();
        if (index.Offset(spans, plain[pos].Line, plain[pos].Column) != pos)
            __builtin_trap();
    }
    // Past the end of a line, or a line that does not exist, is nothing.
    const TLineColumn &last = plain.back();
    if (index.Offset(spans, last.Line, last.Column + 1) || index.Offset(spans, last.Line + 1, 1))
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 3)
        return 0;
    const std::size_t block = 1 + data[0] % 64;
    const std::size_t split = data[1];
    const std::size_t edit = data[2];
    data += 3;
    size -= 3;
    const std::uint8_t *zero = std::find(data, data + size, std::uint8_t(0));
    CheckParser(std::string_view(reinterpret_cast<const char *>(data), std::size_t(zero - data)));
    if (zero == data + size)
        return 0;
    std::vector<std::uint8_t> bytes(zero + 1, data + std::min<std::size_t>(size, 4096));

    TLineIndex index(block);
    const TDocumentSpans whole = {TByteSpan{bytes.data(), bytes.size()}, TByteSpan{}};
    index.Build(whole);
    CheckIndex(index, bytes, split);

    // An edit: some bytes at a position replaced by others, the index told.
    const std::size_t pos = bytes.empty() ? 0 : edit % (bytes.size() + 1);
    const std::size_t oldCount = std::min<std::size_t>(edit % 7, bytes.size() - pos);
    static const std::uint8_t inserted[] = {'\r', '\n', 'x', '\r', '\r'};
    const std::size_t newCount = (edit / 7) % 6;
    bytes.erase(bytes.begin() + std::ptrdiff_t(pos), bytes.begin() + std::ptrdiff_t(pos + oldCount));
    bytes.insert(bytes.begin() + std::ptrdiff_t(pos), inserted, inserted + newCount);
    index.Edit({TByteSpan{bytes.data(), bytes.size()}, TByteSpan{}}, pos, oldCount, newCount);
    CheckIndex(index, bytes, split);
    return 0;
}
