// The undo storage: change records, oldest first, in one growing block.
#pragma once

#include "hexeditor_types.h"
#include "streams.h"

#include <vector>

class TCustomHexEditor;

class THexUndoStorage : public TStream {
public:
    explicit THexUndoStorage(TCustomHexEditor *editor);
    ~THexUndoStorage() override;

    std::int64_t Read(void *buffer, std::int64_t count) override;
    std::int64_t Write(const void *buffer, std::int64_t count) override;
    std::int64_t Size() const override { return std::int64_t(FData.size()); }
    // A size below 30 also clears the record count.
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

private:
    TCustomHexEditor *FOwnerEditor;
    std::vector<unsigned char> FData;
    int FRecordCount = 0;
    int FSuspendCount = 0;
};
