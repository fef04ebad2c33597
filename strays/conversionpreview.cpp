#include "conversionpreview.h"

#include "byteclassscan.h"
#include "byteset.h"
#include "utf8conversion.h"
#include "utf8sequence.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <map>

namespace {

// Each byte value outside ASCII: how often, where first.
void TallyBytes(const TDocumentSpans &spans, std::array<TConversionChange, 128> &tally)
{
    constexpr TByteSet high = TByteSet::Range(0x80, 0xFF);
    const std::size_t size = TotalSize(spans);
    for (std::ptrdiff_t at = FindFirstInByteClass(spans, 0, size, high); at >= 0;
         at = FindFirstInByteClass(spans, std::size_t(at) + 1, size, high)) {
        TConversionChange &change = tally[ByteAt(spans, std::size_t(at)) - 0x80];
        if (change.Count++ == 0)
            change.First = std::uint64_t(at);
    }
}

} // namespace

TConversionPreview PreviewConversion(const TDocumentSpans &spans, const std::string &encoding)
{
    TUtf8Conversion conversion(encoding);
    TConversionPreview preview;
    TByteBuffer result;
    conversion.Convert(spans[0].Data, spans[0].Size, spans[1].Size == 0, result);
    if (spans[1].Size > 0)
        conversion.Convert(spans[1].Data, spans[1].Size, true, result);
    preview.Unmapped = conversion.UnmappedCount();
    preview.UnmappedOffsets = conversion.UnmappedOffsets();
    preview.Encoding = conversion.Encoding();
    preview.MarkAtStart = result.Size() >= 3 && std::memcmp(result.Data(), "\xEF\xBB\xBF", 3) == 0;

    if (conversion.ByteByByte()) {
        std::array<TConversionChange, 128> tally;
        TallyBytes(spans, tally);
        for (int value = 0x80; value < 0x100; ++value) {
            TConversionChange &change = tally[std::size_t(value - 0x80)];
            if (change.Count == 0)
                continue;
            change.Bytes.assign(1, char(value));
            change.Character = conversion.CharacterOf(std::uint8_t(value));
            preview.Changes.push_back(std::move(change));
        }
    } else {
        // The characters outside ASCII of the result, by first occurrence
        // there (offsets in the result, as the document's differ).
        std::map<std::string, TConversionChange> seen;
        const std::uint8_t *data = result.Data();
        const std::size_t size = result.Size();
        for (std::size_t at = 0; at < size;) {
            if (data[at] < 0x80) {
                ++at;
                continue;
            }
            const TUtf8Sequence sequence = DecodeUtf8Sequence(data + at, size - at);
            const std::string character(reinterpret_cast<const char *>(data + at), sequence.Length);
            auto [entry, added] = seen.try_emplace(character);
            if (added) {
                entry->second.Character = character;
                entry->second.First = at;
            }
            ++entry->second.Count;
            at += sequence.Length;
        }
        for (auto &[character, change] : seen)
            preview.Changes.push_back(std::move(change));
    }
    std::sort(preview.Changes.begin(), preview.Changes.end(),
              [](const TConversionChange &a, const TConversionChange &b) { return a.First < b.First; });
    return preview;
}
