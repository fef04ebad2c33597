// sorvane-bench edit FILE: keystrokes in the main window's control with FILE
// loaded, each timed from the key press to the end of a synchronous repaint.
// Prints the median of 20 keys for typing in insert mode at offset 0 and in
// the middle, Delete at offset 0, Backspace in the middle, overwriting, the
// median of --repeat jumps (Ctrl+Home and a key with the gap at the end),
// and the peak resident memory while editing against the file's size. The
// keys start once the document no longer maps its file (detach_wait_ms). Each
// time is also printed as the thread's processor time (NAME_cpu), which
// other load on the machine does not inflate.
#include "bench.h"
#include "benchwindow.h"

#include "hexeditor.h"

#include <QApplication>
#include <QKeyEvent>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr int kKeys = 20;

struct TKey {
    Qt::Key Key;
    Qt::KeyboardModifiers Modifiers = Qt::NoModifier;
    QString Text;
};

const TKey kTypeX{Qt::Key_X, Qt::NoModifier, QStringLiteral("x")};
const TKey kDelete{Qt::Key_Delete, Qt::NoModifier, {}};
const TKey kBackspace{Qt::Key_Backspace, Qt::NoModifier, {}};
const TKey kCtrlHome{Qt::Key_Home, Qt::ControlModifier, {}};

void Press(THexEditor &editor, const TKey &key)
{
    QKeyEvent press(QEvent::KeyPress, key.Key, key.Modifiers, key.Text);
    QApplication::sendEvent(&editor, &press);
    QKeyEvent release(QEvent::KeyRelease, key.Key, key.Modifiers, key.Text);
    QApplication::sendEvent(&editor, &release);
}

// Milliseconds of a series of measurements: wall-clock, and this thread's
// processor time, which other load on the machine does not inflate.
struct TMillis {
    std::vector<double> Wall;
    std::vector<double> Cpu;
};

// Times from the first key press to the end of the repaint after the last
// one.
void TimeKeys(THexEditor &editor, std::initializer_list<TKey> keys, TMillis &millis)
{
    const double cpuStart = ThreadCpuSeconds();
    const double start = NowSeconds();
    for (const TKey &key : keys)
        Press(editor, key);
    editor.viewport()->repaint();
    millis.Wall.push_back((NowSeconds() - start) * 1000.0);
    millis.Cpu.push_back((ThreadCpuSeconds() - cpuStart) * 1000.0);
}

// Prints the medians as NAME and NAME_cpu.
void PrintMedians(const char *name, const TMillis &millis)
{
    PrintFigure(name, Median(millis.Wall), "ms");
    PrintFigure((std::string(name) + "_cpu").c_str(), Median(millis.Cpu), "ms");
}

// Puts the caret on the character of the byte at pos, in insert or
// overwrite mode, and settles the window.
void PlaceCaret(THexEditor &editor, int pos, bool insertMode)
{
    editor.SetInsertMode(insertMode);
    editor.Seek(pos, 0);
    if (!editor.InCharField())
        Press(editor, TKey{Qt::Key_Tab, Qt::NoModifier, {}});
    QApplication::processEvents();
}

// kKeys keystrokes, after one untimed key that brings the gap to the caret.
// Each key must change the document's size by sizeStep, or the run fails.
TMillis KeyMillis(THexEditor &editor, int pos, bool insertMode, const TKey &key, int sizeStep)
{
    PlaceCaret(editor, pos, insertMode);
    Press(editor, key);
    const int sizeBefore = editor.DataSize();
    TMillis millis;
    for (int i = 0; i < kKeys; ++i)
        TimeKeys(editor, {key}, millis);
    if (editor.DataSize() != sizeBefore + kKeys * sizeStep) {
        std::fprintf(stderr, "the keys did not edit the document as expected\n");
        std::exit(1);
    }
    return millis;
}

// Ctrl+Home and one typed key, each time after typing at the end so that
// the gap lies at the end.
TMillis JumpMillis(THexEditor &editor, int repeat)
{
    TMillis millis;
    for (int i = 0; i < repeat; ++i) {
        PlaceCaret(editor, editor.DataSize() - 1, true);
        Press(editor, TKey{Qt::Key_End, Qt::ControlModifier, {}});
        Press(editor, kTypeX);
        QApplication::processEvents();
        TimeKeys(editor, {kCtrlHome, kTypeX}, millis);
    }
    return millis;
}

} // namespace

int RunEditBench(const TBenchOptions &options)
{
    const TBenchWindow window(options.File);
    if (!window.Form())
        return 1;
    TForm1 &form = *window.Form();
    THexEditor &editor = *form.HexEditor1;
    window.Show(options.Width, options.Height);
    editor.setFocus();
    QApplication::processEvents();
    // A large file opens mapped; the keys are timed once the document holds
    // its own memory, as it does a moment after opening.
    const double detachStart = NowSeconds();
    if (!WaitUntilFileUnmapped(options.File, 120)) {
        std::fprintf(stderr, "the file is still mapped after 120 s\n");
        return 1;
    }
    PrintFigure("detach_wait_ms", (NowSeconds() - detachStart) * 1000.0, "ms");
    const double fileMiB = double(editor.DataSize()) / (1 << 20);
    const int middle = editor.DataSize() / 2;

    ResetPeakRss();
    PrintMedians("insert_key_ms_offset0", KeyMillis(editor, 0, true, kTypeX, 1));
    PrintMedians("insert_key_ms_middle", KeyMillis(editor, middle, true, kTypeX, 1));
    PrintMedians("delete_key_ms_offset0", KeyMillis(editor, 0, true, kDelete, -1));
    PrintMedians("backspace_key_ms_middle", KeyMillis(editor, middle, true, kBackspace, -1));
    PrintMedians("overwrite_key_ms", KeyMillis(editor, middle, false, kTypeX, 0));
    PrintMedians("jump_then_insert_ms", JumpMillis(editor, options.Repeat));
    const double peak = PeakRssMiB();
    PrintFigure("edit_peak_rss_mib", peak, "MiB");
    PrintFigure("edit_file_mib", fileMiB, "MiB");
    PrintFigure("edit_peak_over_file_mib", peak - fileMiB, "MiB");
    return 0;
}
