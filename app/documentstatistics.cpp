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
    connect(&FSliceTimer, &QTimer::timeout, this, &TDocumentStatistics::CountSlice);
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
    RestartCounts(0);
}

void TDocumentStatistics::DataEdited(int pos, int oldCount, int newCount)
{
    // A large replacement (a load, a large paste) is counted in slices from
    // the start; so is any edit while that counting goes on, after a pause,
    // so that a run of keystrokes starts it once.
    if (!FCountsReady || std::size_t(newCount) > SliceBytes) {
        RestartCounts(std::size_t(newCount) > SliceBytes ? 0 : kRecountDelayMs);
        return;
    }
    const TDocumentSpans spans = Spans();
    FLines.Edit(spans, std::size_t(pos), std::size_t(oldCount), std::size_t(newCount));
    FMarking.Edit(spans, std::size_t(pos), std::size_t(oldCount), std::size_t(newCount));
    RestartInventory();
}

void TDocumentStatistics::RestartCounts(int delayMs)
{
    const TDocumentSpans spans = Spans();
    if (TotalSize(spans) <= SliceBytes) {
        const bool wasCounting = !FCountsReady;
        FLines.Build(spans);
        FMarking.Rebuild(spans);
        FCountsReady = true;
        RestartInventory();
        if (wasCounting)
            emit CountingProgressed();
        return;
    }
    // The marking mode's rules apply at once, for painting and finding.
    FLines.BeginBuild(spans);
    FMarking.BeginRebuild(spans);
    FCountsReady = false;
    FIndexed = 0;
    RestartInventory();
    FSliceTimer.start(delayMs);
    emit CountingProgressed();
}

TDocumentStatistics::TCounting TDocumentStatistics::Counting() const
{
    const auto percent = [this](std::size_t done) {
        const std::size_t size = std::max<std::size_t>(TotalSize(Spans()), 1);
        return int(std::min<std::size_t>(done, size) * 100 / size);
    };
    if (!FCountsReady)
        return {true,
                FMarking.Encoding() == TEncoding::Utf8 ? QStringLiteral("Counting lines and marked characters")
                                                       : QStringLiteral("Counting lines and marked bytes"),
                percent(FIndexed)};
    if (FInventoryWanted && !FInventoryReady)
        return {true, QStringLiteral("Counting the inventory"), percent(FCounted)};
    return {};
}

TLineColumn TDocumentStatistics::LineColumn(std::size_t pos) const
{
    if (!FCountsReady)
        return {};
    const TDocumentSpans spans = Spans();
    TLineColumn where = FLines.LineColumn(spans, pos);
    // The line index counts bytes; the marking mode counts its units.
    where.Column = FMarking.Column(spans, where.LineStart, pos);
    return where;
}

std::optional<std::size_t> TDocumentStatistics::Offset(std::uint64_t line, std::uint64_t column) const
{
    if (!FCountsReady)
        return std::nullopt;
    return FLines.Offset(Spans(), line, column);
}

std::uint64_t TDocumentStatistics::MarkedIndex(std::size_t pos) const
{
    return FCountsReady ? FMarking.IndexAt(Spans(), pos) : 0;
}

// ---- counting in slices -----------------------------------------------------------------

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
    // While the indexes are counted the timer runs for them; the inventory
    // follows them.
    if (!FCountsReady)
        return;
    if (!FInventoryWanted) {
        FSliceTimer.stop();
        return;
    }
    // A large document is counted after a pause; meanwhile the rows counted
    // before the change are out of date, which the panel is told.
    const bool large = TotalSize(Spans()) > SliceBytes;
    FSliceTimer.start(large ? kRecountDelayMs : 0);
    if (large)
        emit CountingProgressed();
}

void TDocumentStatistics::CountSlice()
{
    if (!FCountsReady)
        CountIndexSlice();
    else if (FInventoryWanted && !FInventoryReady)
        CountInventorySlice();
}

void TDocumentStatistics::CountIndexSlice()
{
    const TDocumentSpans spans = Spans();
    const std::size_t lines = FLines.BuildMore(spans, SliceBytes);
    FIndexed = std::min(lines, FMarking.RebuildMore(spans, SliceBytes));
    if (FLines.Complete() && FMarking.CountsComplete()) {
        FCountsReady = true;
        RestartInventory();
    } else {
        FSliceTimer.start(0);
    }
    emit CountingProgressed();
}

void TDocumentStatistics::CountInventorySlice()
{
    const TDocumentSpans spans = Spans();
    const std::size_t size = TotalSize(spans);
    const std::size_t to = std::min(size, FCounted + SliceBytes);
    FTally.CountSlice(FMarking, spans, FCounted, to);
    FCounted = to;
    if (FCounted < size) {
        FSliceTimer.start(0);
        emit CountingProgressed();
    } else {
        FinishInventory();
    }
}

void TDocumentStatistics::FinishInventory()
{
    FInventory.clear();
    for (const TTallyRow &row : FTally.Rows(FMarking))
        FInventory.push_back({row.Value, FMarking.ValueName(row.Value), row.Count, row.First, LineColumn(row.First)});
    FInventoryReady = true;
    emit InventoryChanged();
}
