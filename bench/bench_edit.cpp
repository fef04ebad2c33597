// sorvane-bench edit FILE: keystrokes in the main window's control with FILE
// loaded, each timed from the key press to the end of a synchronous repaint.
// Prints the median of 20 keys for typing in insert mode at offset 0 and in
// the middle, Delete at offset 0, Backspace in the middle, overwriting, the
// median of --repeat jumps (Ctrl+Home and a key with the gap at the end),
// and the peak resident memory while editing against the file's size.
#include "bench.h"
#include "benchwindow.h"

#include "hexeditor.h"

#include <QApplication>
#include <QKeyEvent>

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

// Milliseconds from the first key press to the end of the repaint after the
// last one.
double TimeKeys(THexEditor &editor, std::initializer_list<TKey> keys)
{
    const double start = NowSeconds();
    for (const TKey &key : keys)
        Press(editor, key);
    editor.viewport()->repaint();
    return (NowSeconds() - start) * 1000.0;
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

// The median of kKeys keystrokes, after one untimed key that brings the
// gap to the caret.
double MedianKeyMs(THexEditor &editor, int pos, bool insertMode, const TKey &key)
{
    PlaceCaret(editor, pos, insertMode);
    Press(editor, key);
    std::vector<double> millis;
    for (int i = 0; i < kKeys; ++i)
        millis.push_back(TimeKeys(editor, {key}));
    return Median(millis);
}

// Ctrl+Home and one typed key, each time after typing at the end so that
// the gap lies at the end.
double MedianJumpMs(THexEditor &editor, int repeat)
{
    std::vector<double> millis;
    for (int i = 0; i < repeat; ++i) {
        PlaceCaret(editor, editor.DataSize() - 1, true);
        Press(editor, TKey{Qt::Key_End, Qt::ControlModifier, {}});
        Press(editor, kTypeX);
        QApplication::processEvents();
        millis.push_back(TimeKeys(editor, {kCtrlHome, kTypeX}));
    }
    return Median(millis);
}

} // namespace

int RunEditBench(const TBenchOptions &options)
{
    const TBenchWindow window(options.File);
    if (!window.Form())
        return 1;
    TForm1 &form = *window.Form();
    THexEditor &editor = *form.HexEditor1;
    form.resize(options.Width, options.Height + form.Panel1->height());
    form.show();
    editor.setFocus();
    QApplication::processEvents();
    const double fileMiB = double(editor.DataSize()) / (1 << 20);
    const int middle = editor.DataSize() / 2;

    ResetPeakRss();
    PrintFigure("insert_key_ms_offset0", MedianKeyMs(editor, 0, true, kTypeX), "ms");
    PrintFigure("insert_key_ms_middle", MedianKeyMs(editor, middle, true, kTypeX), "ms");
    PrintFigure("delete_key_ms_offset0", MedianKeyMs(editor, 0, true, kDelete), "ms");
    PrintFigure("backspace_key_ms_middle", MedianKeyMs(editor, middle, true, kBackspace), "ms");
    PrintFigure("overwrite_key_ms", MedianKeyMs(editor, middle, false, kTypeX), "ms");
    PrintFigure("jump_then_insert_ms", MedianJumpMs(editor, options.Repeat), "ms");
    const double peak = PeakRssMiB();
    PrintFigure("edit_peak_rss_mib", peak, "MiB");
    PrintFigure("edit_file_mib", fileMiB, "MiB");
    PrintFigure("edit_peak_over_file_mib", peak - fileMiB, "MiB");
    return 0;
}
