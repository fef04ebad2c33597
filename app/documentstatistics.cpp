#include "documentstatistics.h"

#include "hexeditor.h"

#include <algorithm>

namespace {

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
    FMarking.Rebuild(Spans());
}

TDocumentSpans TDocumentStatistics::Spans() const
{
    return FEditor->DataSpans();
}

void TDocumentStatistics::SetMarkedSet(const TByteSet &set)
{
    FMarking.SetMarkedBytes(set);
    MarkingChanged();
}

void TDocumentStatistics::MarkingChanged()
{
    FMarking.Rebuild(Spans());
    RestartInventory();
}

void TDocumentStatistics::DataEdited(int pos, int oldCount, int newCount)
{
    const TDocumentSpans spans = Spans();
    FLines.Edit(spans, std::size_t(pos), std::size_t(oldCount), std::size_t(newCount));
    FMarking.Edit(spans, std::size_t(pos), std::size_t(oldCount), std::size_t(newCount));
    RestartInventory();
}

TLineColumn TDocumentStatistics::LineColumn(std::size_t pos) const
{
    const TDocumentSpans spans = Spans();
    TLineColumn where = FLines.LineColumn(spans, pos);
    // The line index counts bytes; the marking mode counts its units.
    where.Column = FMarking.Column(spans, where.LineStart, pos);
    return where;
}

std::optional<std::size_t> TDocumentStatistics::Offset(std::uint64_t line, std::uint64_t column) const
{
    return FLines.Offset(Spans(), line, column);
}

std::uint64_t TDocumentStatistics::MarkedIndex(std::size_t pos) const
{
    return FMarking.IndexAt(Spans(), pos);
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
    FTally.Reset();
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
    FTally.CountSlice(FMarking, spans, FCounted, to);
    FCounted = to;
    if (FCounted < size)
        FSliceTimer.start(0);
    else
        FinishInventory();
}

void TDocumentStatistics::FinishInventory()
{
    FInventory.clear();
    for (const TTallyRow &row : FTally.Rows(FMarking))
        FInventory.push_back({row.Value, FMarking.ValueName(row.Value), row.Count, row.First, LineColumn(row.First)});
    FInventoryReady = true;
    emit InventoryChanged();
}
