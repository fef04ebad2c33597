// Keeps a bus error on a file mapping from ending the program.
//
// Reading a page of a file mapping that the file no longer has (another
// program truncated it) or that the disk cannot deliver raises SIGBUS,
// which ends the process. A guarded range instead gets zero-filled memory
// of its own in place of the pages that cannot be read, and the access
// goes on; the guard records which bytes were replaced, for the owner to
// report. Faults outside every guarded range go to the handler that was
// there before, so they end the program (or reach a sanitizer) as usual.
#pragma once

#include <cstdint>

class TMappedFileGuard {
public:
    // Guards [address, address + length), a shared or private mapping of
    // the file open as handle, from its offset 0; handle stays open while
    // the guard lives. Active() is false when no more ranges can be guarded.
    TMappedFileGuard(void *address, std::int64_t length, int handle);
    // Stops guarding: call it before the range is unmapped or the handle closed.
    ~TMappedFileGuard();
    TMappedFileGuard(const TMappedFileGuard &) = delete;
    TMappedFileGuard &operator=(const TMappedFileGuard &) = delete;

    bool Active() const { return FSlot >= 0; }
    // The bytes below offset no longer map the file (they were replaced
    // by memory of the owner's); only the rest stays guarded.
    void Narrow(std::int64_t offset);

    // The offsets, from the range's start, of the bytes replaced by zeros
    // so far: [First, End), empty when First >= End.
    struct TReplaced {
        std::int64_t First = 0;
        std::int64_t End = 0;
        bool Empty() const { return First >= End; }
    };
    TReplaced Replaced() const;

private:
    int FSlot = -1;
};
