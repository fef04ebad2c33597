// The change marks of a document: which bytes were changed in place, as
// sorted runs of positions. Inserting or removing bytes moves the runs
// behind the edit with the bytes, at a cost that grows with the number of
// runs (separate edits), never with the size of the document.
#pragma once

#include <vector>

class THexChangeMarks {
public:
    // A run of marked positions [Start, End).
    struct TRun {
        int Start;
        int End;
        friend bool operator==(const TRun &, const TRun &) = default;
    };
    using TRuns = std::vector<TRun>;

    // One past the last marked position (0 without marks).
    int Size() const { return FRuns.empty() ? 0 : FRuns.back().End; }
    // Drops the marks at and beyond size.
    void SetSize(int size);
    bool Bit(int pos) const;
    void SetBit(int pos, bool value);
    void Clear();
    bool Empty() const { return FRuns.empty(); }
    const TRuns &Runs() const { return FRuns; }

    // count unmarked positions open at pos; the marks from pos on move up.
    void Insert(int pos, int count);
    // The positions [pos, pos + count) go with their marks; the marks
    // behind them move down.
    void Remove(int pos, int count);
    // The marks of [pos, pos + count), relative to pos.
    TRuns Extract(int pos, int count) const;
    // Sets the marks of [pos, pos + count) to the runs (relative to pos).
    void Restore(int pos, int count, const TRuns &runs);

private:
    // Index of the first run that ends after pos.
    std::size_t FirstEndingAfter(int pos) const;
    // Marks or clears [start, end).
    void SetRange(int start, int end, bool value);

    TRuns FRuns;
};
