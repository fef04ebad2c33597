/*
 * Builds the preview a slice at a time: More hands each slice to TallyBytes, which adds byte
 * counts and finds changing values' first offsets, or to the conversion, whose output
 * TallyCharacters walks. PlaceOf only counts lines forward, so offsets must reach it in rising
 * order. Finish runs after the last byte and turns the tallies into changes in order of first
 * occurrence.
 */
#include "conversionpreview.h"

#include "byteclassscan.h"
#include "byteset.h"
#include "histogram.h"
#include "linebreaks.h"
#include "spanparts.h"
#include "utf8conversion.h"
#include "utf8sequence.h"

#include <algorithm>

namespace {

constexpr std::uint8_t Cr = '\r';
constexpr std::uint8_t Lf = '\n';

} // namespace

TConversionPreviewer::TConversionPreviewer(const TDocumentSpans &spans, const std::string &encoding)
    : FSpans(spans), FSize(TotalSize(spans)), FConversion(std::make_unique<TUtf8Conversion>(encoding))
{
    FPreview.Encoding = FConversion->Encoding();
}

// Defined here, where TUtf8Conversion is complete, as the unique_ptr's deleter needs it.
TConversionPreviewer::~TConversionPreviewer() = default;

int TConversionPreviewer::Percent() const
{
    // Taken in 64 bits so FAt * 100 cannot overflow a 32-bit size_t; 32 MiB of 128 MiB gives 25.
    return FSize == 0 ? 100 : int(std::uint64_t(FAt) * 100 / FSize);
}

bool TConversionPreviewer::More(std::size_t bytes)
{
    if (FDone)
        return true;
    const std::size_t to = FSize - FAt <= bytes ? FSize : FAt + bytes;
    if (FConversion->ByteByByte()) {
        TallyBytes(FAt, to);
    } else {
        // Cleared so the tally sees only this slice's output; a part ending at the document's end
        // tells the conversion to flush.
        FPiece.Clear();
        for (const TSpanPart &part : PartsOf(FSpans, FAt, to))
            FConversion->Convert(part.Data, part.Size, part.Offset + part.Size == FSize, FPiece);
        // An empty document is converted once all the same.
        if (FSize == 0)
            FConversion->Convert(nullptr, 0, true, FPiece);
        TallyCharacters(FPiece.Data(), FPiece.Size());
    }
    FAt = to;
    if (FAt == FSize)
        Finish();
    return FDone;
}

TLineColumn TConversionPreviewer::PlaceOf(std::size_t offset)
{
    // An offset at or before FPlaceAt gets the cached place unchanged. Otherwise only [FPlaceAt,
    // offset) is scanned: with line ends in it, the column restarts after the last; e.g. the last
    // at 9 and offset 12 give LineStart 10, column 3.
    if (offset > FPlaceAt) {
        const std::uint64_t ends = CountLineEndKinds(FSpans, FPlaceAt, offset).Total();
        if (ends > 0) {
            FPlace.Line += ends;
            FPlace.LineStart = std::size_t(FindLastLineEnd(FSpans, FPlaceAt, offset)) + 1;
            FPlace.Column = offset - FPlace.LineStart + 1;
        } else {
            FPlace.Column += offset - FPlaceAt;
        }
        FPlaceAt = offset;
    }
    return FPlace;
}

void TConversionPreviewer::TallyBytes(std::size_t from, std::size_t to)
{
    const TByteHistogram counts = ByteHistogram(FSpans, from, to);
    // The values that change and show up here for the first time.
    TByteSet fresh;
    for (unsigned value = 0; value < 256; ++value) {
        FCounts[value] += counts[value];
        const std::string &character = FConversion->CharacterOf(std::uint8_t(value));
        // A value the conversion keeps as itself is no change and is never listed; only changing
        // values seen for the first time get an offset searched.
        const bool same = character.size() == 1 && std::uint8_t(character[0]) == value;
        if (counts[value] > 0 && !same && !FFirstOffsets[value])
            fresh.Add(std::uint8_t(value));
    }
    if (fresh.Empty())
        return;
    const std::array<std::ptrdiff_t, 256> first = FirstOccurrences(FSpans, fresh, from, to);
    std::vector<std::pair<std::size_t, std::uint8_t>> found;
    for (unsigned value = 0; value < 256; ++value)
        if (first[value] >= 0)
            found.emplace_back(std::size_t(first[value]), std::uint8_t(value));
    // Sorted by offset so PlaceOf is asked in rising order; later slices only hold later offsets.
    std::sort(found.begin(), found.end());
    for (const auto &[offset, value] : found) {
        FFirstOffsets[value] = offset;
        FFirstPlaces[value] = PlaceOf(offset);
    }
}

void TConversionPreviewer::TallyCharacters(const std::uint8_t *data, std::size_t size)
{
    // Runs of ASCII but for line ends are passed over at once.
    TByteSet stops = TByteSet::Range(0x80, 0xFF);
    stops.Add(Cr);
    stops.Add(Lf);
    std::size_t at = 0;
    while (at < size) {
        const std::ptrdiff_t found = FindFirstInByteClass(data, at, size, stops);
        const std::size_t stop = found < 0 ? size : std::size_t(found);
        if (stop > at) {
            FResultPlace.Column += stop - at;
            FAfterCr = false;
        }
        if (stop == size)
            break;
        const std::uint8_t byte = data[stop];
        if (byte == Cr || byte == Lf) {
            // An LF right after a CR ends the same line.
            if (byte == Cr || !FAfterCr)
                ++FResultPlace.Line;
            FResultPlace.Column = 1;
            FAfterCr = byte == Cr;
            at = stop + 1;
            continue;
        }
        // The conversion writes whole characters of valid UTF-8.
        const TUtf8Sequence sequence = DecodeUtf8Sequence(data + stop, size - stop);
        // FIndex maps a code point to its change, so only its first occurrence records the
        // character and place.
        auto [entry, added] = FIndex.try_emplace(sequence.CodePoint, FPreview.Changes.size());
        if (added) {
            TConversionChange change;
            change.Character.assign(reinterpret_cast<const char *>(data + stop), sequence.Length);
            change.First = FResultPlace;
            FPreview.Changes.push_back(std::move(change));
        }
        ++FPreview.Changes[entry->second].Count;
        ++FResultPlace.Column;
        FAfterCr = false;
        at = stop + sequence.Length;
    }
}

void TConversionPreviewer::Finish()
{
    FDone = true;
    // Multi-byte encodings: changes are already in first-occurrence order, and EncodedCharacters
    // gives their bytes in that same order, index for index.
    if (!FConversion->ByteByByte()) {
        // The characters came in order of their first occurrence; each
        // shows the bytes of the encoding that become it.
        FPreview.Unmapped = FConversion->UnmappedCount();
        if (!FConversion->UnmappedOffsets().empty())
            FPreview.FirstUnmapped = FConversion->UnmappedOffsets().front();
        std::vector<std::string> characters;
        for (const TConversionChange &change : FPreview.Changes)
            characters.push_back(change.Character);
        std::vector<std::string> bytes = EncodedCharacters(characters, FPreview.Encoding);
        for (std::size_t i = 0; i < bytes.size(); ++i)
            FPreview.Changes[i].Bytes = std::move(bytes[i]);
        return;
    }
    for (unsigned value = 0; value < 256; ++value) {
        if (!FFirstOffsets[value])
            continue;
        TConversionChange change;
        change.Bytes.assign(1, char(value));
        change.Character = FConversion->CharacterOf(std::uint8_t(value));
        change.Count = FCounts[value];
        change.First = FFirstPlaces[value];
        change.Offset = *FFirstOffsets[value];
        // An empty character marks a byte the encoding does not map; all its occurrences count as
        // unmapped, and the least such offset is kept.
        if (change.Character.empty()) {
            FPreview.Unmapped += change.Count;
            if (!FPreview.FirstUnmapped || *change.Offset < *FPreview.FirstUnmapped)
                FPreview.FirstUnmapped = *change.Offset;
        }
        FPreview.Changes.push_back(std::move(change));
    }
    // Built by byte value, so sorted into order of first occurrence as the preview promises.
    std::sort(FPreview.Changes.begin(), FPreview.Changes.end(),
              [](const TConversionChange &a, const TConversionChange &b) { return *a.Offset < *b.Offset; });
}

TConversionPreview PreviewConversion(const TDocumentSpans &spans, const std::string &encoding)
{
    TConversionPreviewer previewer(spans, encoding);
    // 64 MiB slices until More reports done; More then returns true at once.
    while (!previewer.More(std::size_t(64) << 20)) {
    }
    return previewer.Preview();
}
