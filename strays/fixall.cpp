#include "fixall.h"

#include "utf8scan.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

// ----- TByteBuffer ---------------------------------------------------------------------

TByteBuffer::~TByteBuffer()
{
    std::free(FData);
}

TByteBuffer::TByteBuffer(TByteBuffer &&other) noexcept
    : FData(std::exchange(other.FData, nullptr)), FSize(std::exchange(other.FSize, 0)),
      FCapacity(std::exchange(other.FCapacity, 0))
{
}

TByteBuffer &TByteBuffer::operator=(TByteBuffer &&other) noexcept
{
    if (this != &other) {
        std::free(FData);
        FData = std::exchange(other.FData, nullptr);
        FSize = std::exchange(other.FSize, 0);
        FCapacity = std::exchange(other.FCapacity, 0);
    }
    return *this;
}

void TByteBuffer::Reserve(std::size_t capacity)
{
    if (capacity <= FCapacity)
        return;
    void *grown = std::realloc(FData, capacity);
    if (!grown)
        throw std::bad_alloc();
    FData = static_cast<std::uint8_t *>(grown);
    FCapacity = capacity;
}

void TByteBuffer::Append(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return;
    if (size > FCapacity - FSize)
        Reserve(std::max(FSize + size, FCapacity + FCapacity / 2));
    std::memcpy(FData + FSize, data, size);
    FSize += size;
}

void TByteBuffer::Append(std::string_view text)
{
    Append(reinterpret_cast<const std::uint8_t *>(text.data()), text.size());
}

// ----- Building the new content --------------------------------------------------------

namespace {

// Writes the document with some ranges replaced, front to back: each
// replacement copies the unchanged bytes since the last one, then its text.
class TFixWriter {
public:
    explicit TFixWriter(const TDocumentSpans &spans) : FSpans(spans)
    {
        FResult.Bytes.Reserve(std::max<std::size_t>(TotalSize(spans), 1));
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
        CopyUpTo(TotalSize(FSpans));
        return std::move(FResult);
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
};

void AddToByteSet(TByteClassSet &set, unsigned value)
{
    set[value >> 3] |= std::uint8_t(1u << (value & 7));
}

// Replaces every byte of the set by its text from replacementOf(byte).
template <class Replacement>
TFixAllResult FixBytesInSet(const TDocumentSpans &spans, const TByteClassSet &set, Replacement &&replacementOf)
{
    TFixWriter writer(spans);
    const std::size_t size = TotalSize(spans);
    for (std::ptrdiff_t found = FindFirstInByteClass(spans, 0, size, set); found >= 0;
         found = FindFirstInByteClass(spans, std::size_t(found) + 1, size, set))
        writer.Replace(std::size_t(found), 1, replacementOf(ByteAt(spans, std::size_t(found))));
    return writer.Finish();
}

// Replaces every marked unit for which replacementOf(unit) gives a text.
template <class Replacement>
TFixAllResult FixMarkedUnits(const TDocumentSpans &spans, const TUtf8Marker &marker, TUtf8Context context,
                             Replacement &&replacementOf)
{
    TFixWriter writer(spans);
    ForEachMarkedUtf8(
        spans, 0, TotalSize(spans), marker,
        [&](const TUtf8Unit &unit) {
            if (const std::string_view *text = replacementOf(unit))
                writer.Replace(unit.Start, unit.Length, *text);
            return true;
        },
        context);
    return writer.Finish();
}

} // namespace

TFixAllResult FixAllByteValue(const TDocumentSpans &spans, std::uint8_t value, std::string_view replacement)
{
    TByteClassSet set{};
    AddToByteSet(set, value);
    return FixBytesInSet(spans, set, [&](std::uint8_t) { return replacement; });
}

TFixAllResult FixAllUtf8Value(const TDocumentSpans &spans, const TUtf8Marker &marker, TUtf8Value value,
                              std::string_view replacement, TUtf8Context context)
{
    return FixMarkedUnits(spans, marker, context, [&](const TUtf8Unit &unit) {
        return TUtf8Value::Of(unit) == value ? &replacement : nullptr;
    });
}

TFixAllResult FixAllBytesWithTable(const TDocumentSpans &spans, const TByteClassSet &marked,
                                   const TSubstitutions &table)
{
    TByteClassSet set{};
    for (const auto &[value, text] : table.Bytes)
        if ((marked[value >> 3] >> (value & 7)) & 1)
            AddToByteSet(set, value);
    return FixBytesInSet(spans, set, [&](std::uint8_t value) { return std::string_view(*table.ForByte(value)); });
}

TFixAllResult FixAllUtf8WithTable(const TDocumentSpans &spans, const TUtf8Marker &marker,
                                  const TSubstitutions &table, TUtf8Context context)
{
    std::string_view text;
    return FixMarkedUnits(spans, marker, context, [&](const TUtf8Unit &unit) -> const std::string_view * {
        const std::string *replacement = unit.Valid() ? table.ForCodePoint(unit.CodePoint) : nullptr;
        if (!replacement)
            return nullptr;
        text = *replacement;
        return &text;
    });
}
