#include "fixall.h"

#include "lookalikes.h"
#include "mojibake.h"
#include "utf8decoder.h"
#include "utf8scan.h"
#include "utf8join.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

// ----- Building the new content --------------------------------------------------------

namespace {

// Writes the document with some ranges replaced, front to back: each
// replacement copies the unchanged bytes since the last one, then its text.
class TFixWriter {
public:
    TFixWriter(const TDocumentSpans &spans, TByteBuffer output, TFixRange range = {})
        : FSpans(spans), FCopied(std::min(range.From, TotalSize(spans))), FTo(std::min(range.To, TotalSize(spans)))
    {
        FResult.Bytes = std::move(output);
        FResult.Bytes.Clear();
        FResult.Bytes.Reserve(std::max<std::size_t>(FTo - std::min(FCopied, FTo), 1));
    }

    void Replace(std::size_t start, std::size_t length, std::string_view text)
    {
        CopyUpTo(start);
        FResult.Bytes.Append(text);
        FCopied = start + length;
        ++FResult.Count;
    }

    TFixAllResult Finish()
    {
        CopyUpTo(FTo);
        return std::move(FResult);
    }

    // Whether removing [start, start + length) would join the bytes written
    // so far with the bytes after it into another unit: an invalid start of
    // a sequence (C3) written last, and continuation bytes (A9) after the
    // removed unit, would become a character (C3 A9) that was never there.
    //
    // With mojibake marked, the characters on either side would also join
    // when the one written last would then begin a run of mojibake that
    // reaches past the removal ("é", ZWSP, "€—": "é€—" reads as "逗").
    bool RemovalJoins(std::size_t start, std::size_t length, const TUtf8Marker &marker)
    {
        CopyUpTo(start);
        const TByteBuffer &out = FResult.Bytes;
        const std::size_t kept = std::min<std::size_t>(out.Size(), 4);
        if (kept == 0)
            return false;
        std::uint8_t after[3];
        std::size_t count = 0;
        const std::size_t size = TotalSize(FSpans);
        for (std::size_t pos = start + length; pos < size && count < sizeof after; ++pos)
            after[count++] = ByteAt(FSpans, pos);
        if (Utf8UnitsWouldJoin(out.Data() + out.Size() - kept, kept, after, count))
            return true;
        if (!marker.MarksMojibake() || out.Data()[out.Size() - 1] < 0x80 || count == 0 || after[0] < 0xC0)
            return false;
        // The run is judged as the scans judge it: from the start of its
        // stretch of non-ASCII characters, over as much as it may take.
        const std::size_t before = std::min(out.Size(), MojibakeStretchReach + 4);
        std::vector<std::uint8_t> joined(out.Data() + out.Size() - before, out.Data() + out.Size());
        for (std::size_t pos = start + length; pos < size && pos < start + length + MojibakeRunLimit + 4; ++pos)
            joined.push_back(ByteAt(FSpans, pos));
        const TDocumentSpans spans{{{joined.data(), joined.size()}, {joined.data() + joined.size(), 0}}};
        const TUtf8Unit unit = DecodeUtf8UnitAt(spans, Utf8UnitStart(spans, before - 1), marker);
        return unit.Start + unit.Length > before;
    }

private:
    void CopyUpTo(std::size_t end)
    {
        const std::size_t split = FSpans[0].Size;
        if (FCopied < split) {
            const std::size_t stop = std::min(end, split);
            FResult.Bytes.Append(FSpans[0].Data + FCopied, stop - FCopied);
            FCopied = stop;
        }
        if (FCopied < end) {
            FResult.Bytes.Append(FSpans[1].Data + (FCopied - split), end - FCopied);
            FCopied = end;
        }
    }

    const TDocumentSpans &FSpans;
    TFixAllResult FResult;
    std::size_t FCopied = 0;
    std::size_t FTo = 0;
};

// Replaces every byte of the set in the range by its text from
// replacementOf(byte), but the bytes of valid multi-byte characters.
template <class Replacement>
TFixAllResult FixBytesInSet(const TDocumentSpans &spans, const TByteSet &set, TByteBuffer output,
                            Replacement &&replacementOf, TFixRange range = {})
{
    TFixWriter writer(spans, std::move(output), range);
    const std::size_t to = std::min(range.To, TotalSize(spans));
    for (std::ptrdiff_t found = FindFirstInByteClass(spans, range.From, to, set); found >= 0;) {
        const std::size_t at = std::size_t(found);
        const TUtf8Unit character = Utf8CharacterHolding(spans, at);
        if (character.Length == 0)
            writer.Replace(at, 1, replacementOf(ByteAt(spans, at)));
        const std::size_t next = character.Length == 0 ? at + 1 : character.Start + character.Length;
        found = FindFirstInByteClass(spans, next, to, set);
    }
    return writer.Finish();
}

// Replaces every marked unit for which replacementOf(unit) gives a text.
template <class Replacement>
TFixAllResult FixMarkedUnits(const TDocumentSpans &spans, const TUtf8Marker &marker, TUtf8Context context,
                             TByteBuffer output, Replacement &&replacementOf, TFixRange range = {})
{
    TFixWriter writer(spans, std::move(output), range);
    ForEachMarkedUtf8(
        spans, range.From, std::min(range.To, TotalSize(spans)), marker,
        [&](const TUtf8Unit &unit) {
            // A text put in a unit's place is whole characters, which join
            // with nothing; a removal that would join its neighbours is
            // left out, so that no character is made of invalid bytes.
            if (const std::string_view *text = replacementOf(unit))
                if (!text->empty() || !writer.RemovalJoins(unit.Start, unit.Length, marker))
                    writer.Replace(unit.Start, unit.Length, *text);
            return true;
        },
        context);
    return writer.Finish();
}

} // namespace

TFixAllResult FixAllByteValue(const TDocumentSpans &spans, std::uint8_t value, std::string_view replacement,
                              TByteBuffer output)
{
    return FixBytesInSet(spans, TByteSet::Of(value), std::move(output), [&](std::uint8_t) { return replacement; });
}

TFixAllResult FixAllUtf8Value(const TDocumentSpans &spans, const TUtf8Marker &marker, TUtf8Value value,
                              std::string_view replacement, TUtf8Context context, TByteBuffer output)
{
    if (value.Mojibake) {
        const std::vector<std::string> &pages = MojibakeEntry(value.CodePoint).CodePages;
        std::string_view text;
        return FixMarkedUnits(spans, marker, context, std::move(output),
                              [&](const TUtf8Unit &unit) -> const std::string_view * {
                                  if (unit.Mark != TUtf8MarkReason::Mojibake)
                                      return nullptr;
                                  const TMojibakeEntry &entry = MojibakeEntry(unit.CodePoint);
                                  if (entry.CodePages != pages)
                                      return nullptr;
                                  text = entry.Repair;
                                  return &text;
                              });
    }
    return FixMarkedUnits(spans, marker, context, std::move(output), [&](const TUtf8Unit &unit) {
        return TUtf8Value::Of(unit) == value ? &replacement : nullptr;
    });
}

TFixAllResult FixAllBytesWithTable(const TDocumentSpans &spans, const TByteSet &marked,
                                   const TSubstitutions &table, TByteBuffer output, TFixRange range)
{
    TByteSet set{};
    for (const auto &[value, text] : table.Bytes)
        if (marked.Contains(value))
            set.Add(std::uint8_t(value));
    return FixBytesInSet(
        spans, set, std::move(output), [&](std::uint8_t value) { return std::string_view(*table.ForByte(value)); },
        range);
}

TFixAllResult FixAllUtf8WithTable(const TDocumentSpans &spans, const TUtf8Marker &marker,
                                  const TSubstitutions &table, TUtf8Context context, TByteBuffer output,
                                  TFixRange range)
{
    std::string_view text;
    return FixMarkedUnits(
        spans, marker, context, std::move(output),
        [&](const TUtf8Unit &unit) -> const std::string_view * {
            // A run of mojibake becomes the text it stood for.
            const std::string *replacement = unit.Mark == TUtf8MarkReason::Mojibake
                                                 ? &MojibakeEntry(unit.CodePoint).Repair
                                             : unit.Valid() ? table.ForCodePoint(unit.CodePoint)
                                                            : nullptr;
            // A look-alike becomes the letter it imitates.
            if (!replacement && unit.Mark == TUtf8MarkReason::LookAlike)
                replacement = LookAlikeText(unit.CodePoint);
            if (!replacement)
                return nullptr;
            text = *replacement;
            return &text;
        },
        range);
}
