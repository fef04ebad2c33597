#include "documentstatistics.h"

#include "charnames.h"
#include "hexeditor.h"
#include "spanparts.h"

#include <algorithm>

namespace {

bool InSet(const TByteClassSet &set, unsigned value)
{
    return (set[value / 8] >> (value % 8)) & 1;
}

// Positions [from, to) of a document, as a document of their own.
TDocumentSpans SliceOf(const TDocumentSpans &spans, std::size_t from, std::size_t to)
{
    TDocumentSpans slice{};
    std::size_t piece = 0;
    for (const TSpanPart &part : PartsOf(spans, from, to))
        slice[piece++] = {part.Data, part.Size};
    return slice;
}

// Large documents wait this long after the last change before they are
// counted again, so that a run of keystrokes costs one count.
constexpr int kRecountDelayMs = 300;

} // namespace

TDocumentStatistics::TDocumentStatistics(TCustomHexEditor *editor, QObject *parent)
    : QObject(parent), FEditor(editor)
{
    FSliceTimer.setSingleShot(true);
    connect(&FSliceTimer, &QTimer::timeout, this, &TDocumentStatistics::CountInventorySlice);
    FLines.Build(Spans());
    FMarked.Build(Spans(), FMarkedSet);
}

TDocumentSpans TDocumentStatistics::Spans() const
{
    return FEditor->DataSpans();
}

void TDocumentStatistics::SetMarkedSet(const TByteClassSet &set)
{
    FMarkedSet = set;
    FMarked.Build(Spans(), set);
    RestartInventory();
}

void TDocumentStatistics::DataEdited(int pos, int oldCount, int newCount)
{
    const TDocumentSpans spans = Spans();
    FLines.Edit(spans, std::size_t(pos), std::size_t(oldCount), std::size_t(newCount));
    FMarked.Edit(spans, std::size_t(pos), std::size_t(oldCount), std::size_t(newCount));
    RestartInventory();
}

TLineColumn TDocumentStatistics::LineColumn(std::size_t pos) const
{
    return FLines.LineColumn(Spans(), pos);
}

std::optional<std::size_t> TDocumentStatistics::Offset(std::uint64_t line, std::uint64_t column) const
{
    return FLines.Offset(Spans(), line, column);
}

std::uint64_t TDocumentStatistics::MarkedIndex(std::size_t pos) const
{
    return FMarked.IndexAt(Spans(), pos).value_or(0);
}

// ---- the inventory, counted in slices ------------------------------------------------

void TDocumentStatistics::SetInventoryWanted(bool wanted)
{
    FInventoryWanted = wanted;
    RestartInventory();
}

void TDocumentStatistics::RestartInventory()
{
    FInventoryReady = false;
    FCounted = 0;
    FHistogram.fill(0);
    FFirst.fill(-1);
    if (!FInventoryWanted) {
        FSliceTimer.stop();
        return;
    }
    FSliceTimer.start(TotalSize(Spans()) > SliceBytes ? kRecountDelayMs : 0);
}

void TDocumentStatistics::CountInventorySlice()
{
    const TDocumentSpans spans = Spans();
    const std::size_t size = TotalSize(spans);
    const std::size_t to = std::min(size, FCounted + SliceBytes);
    const TByteHistogram part = ByteHistogram(spans, FCounted, to);
    // The marked values this slice holds for the first time.
    TByteClassSet firstSeen{};
    bool any = false;
    for (unsigned value = 0; value < 256; ++value) {
        if (part[value] && !FHistogram[value] && InSet(FMarkedSet, value)) {
            firstSeen[value / 8] |= std::uint8_t(1u << (value % 8));
            any = true;
        }
        FHistogram[value] += part[value];
    }
    if (any) {
        const auto first = FirstOccurrences(SliceOf(spans, FCounted, to), firstSeen);
        for (unsigned value = 0; value < 256; ++value)
            if (InSet(firstSeen, value))
                FFirst[value] = std::ptrdiff_t(FCounted) + first[value];
    }
    FCounted = to;
    if (FCounted < size)
        FSliceTimer.start(0);
    else
        FinishInventory();
}

void TDocumentStatistics::FinishInventory()
{
    FInventory.clear();
    for (unsigned value = 0; value < 256; ++value) {
        if (!FHistogram[value] || !InSet(FMarkedSet, value))
            continue;
        const auto first = std::size_t(FFirst[value]);
        FInventory.push_back({std::uint8_t(value), ByteDescription(std::uint8_t(value)), FHistogram[value], first,
                              LineColumn(first)});
    }
    // The most frequent first; equal counts by value.
    std::sort(FInventory.begin(), FInventory.end(), [](const TInventoryLine &a, const TInventoryLine &b) {
        return a.Count != b.Count ? a.Count > b.Count : a.Value < b.Value;
    });
    FInventoryReady = true;
    emit InventoryChanged();
}
