// The numbers the status line and the inventory panel show, kept current
// for the control's document: the line index (line:column, Go to, line
// endings), the marked counts ("Marked k of n") and the inventory of marked
// values. Edits update the indexes from the changed blocks only. A large
// document (a load, a new marking mode) has its indexes counted in slices
// between events, so that it shows at once; meanwhile the figures that
// depend on them are pending (CountsReady) and Counting() says what is
// being counted. The inventory needs the whole document's histogram: it is
// counted in slices too, after the indexes, and only while it is wanted.
// Typing never waits for either.
#pragma once

#include "byteclassscan.h"
#include "inventorytally.h"
#include "lineindex.h"
#include "markingmode.h"

#include <QObject>
#include <QString>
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

    // Whether the line index and the marked counts are complete: until
    // then LineColumn, Offset, LineCount, LineEnds, MarkedTotal and
    // MarkedIndex have no answer yet (the marking mode paints and finds at
    // once).
    bool CountsReady() const { return FCountsReady; }
    // What is being counted, for the status line and the inventory.
    struct TCounting {
        bool Busy = false;
        QString What; // "Counting lines and marked bytes"
        int Percent = 0;
    };
    TCounting Counting() const;

    // The column counts the marking mode's units: bytes, or characters in
    // UTF-8 mode.
    TLineColumn LineColumn(std::size_t pos) const;
    std::optional<std::size_t> Offset(std::uint64_t line, std::uint64_t column) const;
    std::uint64_t LineCount() const { return FCountsReady ? FLines.LineCount() : 0; }
    TLineEndCounts LineEnds() const { return FCountsReady ? FLines.LineEndCounts() : TLineEndCounts{}; }
    std::uint64_t MarkedTotal() const { return FCountsReady ? FMarking.Total() : 0; }
    // The 1-based index of the marked unit at pos; 0 when it is not marked.
    std::uint64_t MarkedIndex(std::size_t pos) const;

    // While wanted, the inventory is kept current: counted again after each
    // change, InventoryChanged tells when the rows are ready.
    void SetInventoryWanted(bool wanted);
    bool InventoryReady() const { return FInventoryReady; }
    const std::vector<TInventoryLine> &Inventory() const { return FInventory; }

    // Documents up to this size are counted in one slice (and their
    // indexes at once); larger ones in slices of this size.
    static constexpr std::size_t SliceBytes = 8u << 20;

signals:
    void InventoryChanged();
    // A slice was counted, or the counts became ready (Counting()).
    void CountingProgressed();

private:
    TDocumentSpans Spans() const;
    // Counts the indexes again: at once for a small document, in slices
    // from after `delayMs` for a large one.
    void RestartCounts(int delayMs);
    void RestartInventory();
    void CountSlice();
    void CountIndexSlice();
    void CountInventorySlice();
    void FinishInventory();

    TCustomHexEditor *FEditor;
    TLineIndex FLines;
    TMarkingMode FMarking;
    bool FCountsReady = true;
    std::size_t FIndexed = 0; // the bytes of the indexes counted so far

    bool FInventoryWanted = false;
    bool FInventoryReady = false;
    std::vector<TInventoryLine> FInventory;
    // The inventory being counted: the counts of [0, FCounted).
    QTimer FSliceTimer;
    std::size_t FCounted = 0;
    TInventoryTally FTally;
};
