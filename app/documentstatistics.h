// The numbers the status line and the inventory panel show, kept current
// for the control's document: the line index (line:column, Go to, line
// endings), the marked counts ("Marked k of n") and the inventory of marked
// values. Edits update the indexes from the changed blocks only. The
// inventory needs the whole document's histogram: it is counted in slices
// between events, so that typing never waits for it, and only while it is
// wanted.
#pragma once

#include "byteclassscan.h"
#include "inventorytally.h"
#include "lineindex.h"
#include "markingmode.h"

#include <QObject>
#include <QTimer>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class TCustomHexEditor;

// One row of the inventory: a marked value present in the document.
struct TInventoryLine {
    TMarkValue Value;
    std::string Name; // the value's description
    std::uint64_t Count = 0;
    std::size_t FirstOffset = 0;
    TLineColumn First; // where FirstOffset lies
};

class TDocumentStatistics : public QObject {
    Q_OBJECT

public:
    explicit TDocumentStatistics(TCustomHexEditor *editor, QObject *parent = nullptr);

    // Recounts everything for the marked set.
    void SetMarkedSet(const TByteSet &set);
    // What is marked, in either mode; after changing its settings call
    // MarkingChanged, which counts again.
    TMarkingMode &Marking() { return FMarking; }
    const TMarkingMode &Marking() const { return FMarking; }
    void MarkingChanged();
    // Bytes [pos, pos + oldCount) of the document were replaced by newCount
    // bytes (the control's OnDataEdited).
    void DataEdited(int pos, int oldCount, int newCount);

    // The column counts the marking mode's units: bytes, or characters in
    // UTF-8 mode.
    TLineColumn LineColumn(std::size_t pos) const;
    std::optional<std::size_t> Offset(std::uint64_t line, std::uint64_t column) const;
    std::uint64_t LineCount() const { return FLines.LineCount(); }
    TLineEndCounts LineEnds() const { return FLines.LineEndCounts(); }
    std::uint64_t MarkedTotal() const { return FMarking.Total(); }
    // The 1-based index of the marked unit at pos; 0 when it is not marked.
    std::uint64_t MarkedIndex(std::size_t pos) const;

    // While wanted, the inventory is kept current: counted again after each
    // change, InventoryChanged tells when the rows are ready.
    void SetInventoryWanted(bool wanted);
    bool InventoryReady() const { return FInventoryReady; }
    const std::vector<TInventoryLine> &Inventory() const { return FInventory; }

    // Documents up to this size have their inventory counted in one slice.
    static constexpr std::size_t SliceBytes = 8u << 20;

signals:
    void InventoryChanged();

private:
    TDocumentSpans Spans() const;
    void RestartInventory();
    void CountInventorySlice();
    void FinishInventory();

    TCustomHexEditor *FEditor;
    TLineIndex FLines;
    TMarkingMode FMarking;

    bool FInventoryWanted = false;
    bool FInventoryReady = false;
    std::vector<TInventoryLine> FInventory;
    // The inventory being counted: the counts of [0, FCounted).
    QTimer FSliceTimer;
    std::size_t FCounted = 0;
    TInventoryTally FTally;
};
