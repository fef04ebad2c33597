// The undo storage: change records, oldest first, in one growing block.
//
// Beside the records, and outside their layout, the storage keeps for each
// record the change marks of the bytes it destroys, and how the records
// group into user actions (the number of records of each action), so that
// Undo and Redo take back or re-apply whole actions.
#pragma once

#include "hexchangemarks.h"
#include "hexeditor_types.h"
#include "streams.h"

#include <deque>
#include <vector>

class TCustomHexEditor;

// One record as read back from a storage. Data points into the storage and
// is valid until the storage changes.
struct THexUndoRecordView {
    std::int64_t Start = 0; // offset of the record in its storage
    int Index = 0;          // 0 for the oldest record held
    std::uint32_t Flags = 0;
    int CursorPos = 0;
    int Pos = 0;
    int Count = 0;
    int ReplCount = 0;
    const Byte *Data = nullptr;
    int DataLength = 0;
    int SelFirst = -1;
    int SelLast = -1;
    int SelAnchor = -1;
    const THexChangeMarks::TRuns *Marks = nullptr; // of the bytes the change destroyed

    bool Has(THexUndoFlag flag) const { return (Flags >> flag) & 1u; }
    // The kind bit (0..10); -1 when none is set.
    int Kind() const;
};

class THexUndoStorage : public TStream {
public:
    explicit THexUndoStorage(TCustomHexEditor *editor);
    ~THexUndoStorage() override;

    std::int64_t Read(void *buffer, std::int64_t count) override;
    std::int64_t Write(const void *buffer, std::int64_t count) override;
    std::int64_t Size() const override { return std::int64_t(FData.size()); }
    // A size below 30 also clears the record count (and the actions).
    void SetSize(std::int64_t size) override;

    int BeginUpdate();
    int EndUpdate();
    void Reset();
    int RecordCount() const { return FRecordCount; }
    // Appends one record of a change that is about to be made (after
    // dropping the oldest records beyond the owner's MaxUndo).
    void RecordStep(THexUndoFlag kind, int pos, int count, int replCount);
    // Drops the oldest record.
    void TrimOldest();
    int SuspendCount() const { return FSuspendCount; }

    // ---- user actions ----
    // The next record starts a new action.
    void CloseAction() { FActionOpen = false; }
    // Whether the newest action is held with all its records.
    bool HasWholeAction() const;
    // Records of the newest action.
    int NewestActionSize() const { return FActions.empty() ? 0 : FActions.back(); }
    int ActionCount() const { return int(FActions.size()); }
    // Whole actions dropped from the front since the last Reset: with
    // ActionCount, where in the history the newest action lies (undoing
    // every action held leaves the count).
    std::int64_t DroppedActions() const { return FDroppedActions; }
    // The newest record; the one before a record read back.
    THexUndoRecordView Newest() const;
    THexUndoRecordView Before(const THexUndoRecordView &record) const;
    // Removes the newest record.
    void DropNewest();

private:
    // The record that ends at offset end and has the given index; raises
    // EHexEditor when the bytes there are no record.
    THexUndoRecordView RecordEndingAt(std::int64_t end, int index) const;
    // Counts a record just written into the newest action or a new one.
    void AddToAction(bool keepOpen);
    void ClearActions();
    // Gives memory back once the block is much smaller than what it holds.
    void ReleaseSpare();

    TCustomHexEditor *FOwnerEditor;
    std::vector<unsigned char> FData;
    int FRecordCount = 0;
    int FSuspendCount = 0;
    std::deque<THexChangeMarks::TRuns> FMarks; // one entry per record
    std::deque<int> FActions;                  // records per action, oldest first
    bool FActionOpen = false;                  // the newest action takes more records
    bool FOldestActionCut = false;             // trimming took records of the oldest action
    std::int64_t FDroppedActions = 0;
};
