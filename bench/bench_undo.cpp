// sorvane-bench undo FILE: what editing costs beside the change of the bytes
// themselves. With 100000 changed bytes spread over the document, removing
// one byte near the start moves every change mark behind it; undo and redo
// take it back and re-apply it. A removal of half the document and its undo
// show the cost of a large record, which is held once, never twice.
#include "bench.h"

#include "hexchangemarks.h"
#include "hexeditor.h"
#include "hexundostorage.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr int kMarks = 100000;

// Seconds of one call.
template <typename F>
double Time(F call)
{
    const double start = NowSeconds();
    call();
    return NowSeconds() - start;
}

} // namespace

int RunUndoBench(const TBenchOptions &options)
{
    THexEditor editor;
    editor.resize(options.Width, options.Height);
    editor.Loaded();
    editor.LoadFromFile(options.File);
    const int size = editor.DataSize();
    if (size < 2 * kMarks) {
        std::fprintf(stderr, "the file needs at least %d bytes\n", 2 * kMarks);
        return 1;
    }
    editor.SetMaxUndo(0);

    // Bytes spread evenly over the document are changed: 100000 separate marks.
    const double marking = Time([&] {
        for (int i = 0; i < kMarks; ++i) {
            const int pos = int(std::int64_t(i) * size / kMarks);
            editor.ChangeByte(editor.Data(pos), Byte(editor.Data(pos) ^ 0xFF), pos);
        }
    });
    PrintFigure("mark_100000_bytes", marking * 1e3, "ms");

    std::vector<double> removal, undo, redo;
    for (int r = 0; r < options.Repeat; ++r) {
        editor.Seek(1, 0);
        removal.push_back(Time([&] { editor.DeleteAtCursor(false); }));
        undo.push_back(Time([&] { editor.Undo(); }));
        redo.push_back(Time([&] { editor.Redo(); }));
        editor.Undo();
    }
    PrintFigure("delete_one_byte_moving_100000_marks", Median(removal) * 1e3, "ms");

    // The change marks alone: one byte removed and one inserted near the
    // start move all 100000 runs behind it, whatever the document's size.
    THexChangeMarks marks;
    for (int i = 0; i < kMarks; ++i)
        marks.SetBit(2 + 2 * i, true);
    std::vector<double> shift;
    for (int r = 0; r < options.Repeat; ++r)
        shift.push_back(Time([&] {
            marks.Remove(1, 1);
            marks.Insert(1, 1);
        }));
    PrintFigure("change_marks_remove_and_insert_before_100000_runs", Median(shift) * 1e6, "us");
    PrintFigure("undo_that_delete", Median(undo) * 1e3, "ms");
    PrintFigure("redo_that_delete", Median(redo) * 1e3, "ms");

    std::vector<double> bigRemoval, bigUndo;
    for (int r = 0; r < std::min(options.Repeat, 3); ++r) {
        editor.SetSelStart(size / 4);
        editor.SetSelEnd(size / 4 + size / 2 - 1);
        bigRemoval.push_back(Time([&] { editor.DeleteSelection(); }));
        bigUndo.push_back(Time([&] { editor.Undo(); }));
        if (editor.DataSize() != size || editor.UndoStorage()->Size() > std::int64_t(kMarks) * 40) {
            std::fprintf(stderr, "undo of the large removal did not restore the document\n");
            return 1;
        }
    }
    PrintFigure("delete_half_the_document", Median(bigRemoval) * 1e3, "ms");
    PrintFigure("undo_delete_half_the_document", Median(bigUndo) * 1e3, "ms");
    PrintFigure("redo_storage_after_that_undo", double(editor.RedoStorage()->Size()), "bytes");
    return 0;
}
