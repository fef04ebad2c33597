// sorvane-bench keystroke FILE [--repeat N]: one overwrite keystroke at
// offset 0 of the main window with FILE loaded, as a user types it: the key
// event, the edit, the line index and marked counts brought up to date, the
// status line filled and the whole window repainted. Prints the median time
// of one keystroke.
#include "bench.h"
#include "benchwindow.h"

#include "hexeditor.h"
#include "mainwindow.h"
#include "statusline.h"

#include <QApplication>
#include <QKeyEvent>
#include <algorithm>
#include <cstdio>

namespace {

void Type(QWidget &target, Qt::Key key, const QString &text)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(&target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(&target, &release);
}

} // namespace

int RunKeystrokeBench(const TBenchOptions &options)
{
    const TBenchWindow window(options.File);
    if (!window.Form())
        return 1;
    TForm1 &form = *window.Form();
    THexEditor &editor = *form.HexEditor1;
    form.show();
    QApplication::processEvents();
    editor.SetInsertMode(false);
    editor.setFocus();

    std::vector<double> millis;
    const int repeat = std::max(options.Repeat, 20);
    for (int i = 0; i <= repeat; ++i) {
        editor.Seek(0, 0);
        QApplication::processEvents();
        const bool odd = i % 2;
        const double start = NowSeconds();
        Type(editor, odd ? Qt::Key_7 : Qt::Key_4, odd ? QStringLiteral("7") : QStringLiteral("4"));
        QApplication::processEvents(); // the status line's update is posted
        form.repaint();
        const double seconds = NowSeconds() - start;
        if (i > 0) // the first keystroke warms the caches
            millis.push_back(seconds * 1000.0);
    }
    if (editor.Data(0) >> 4 != 0x4 && editor.Data(0) >> 4 != 0x7) {
        std::fprintf(stderr, "the keystrokes did not change the first byte\n");
        return 1;
    }
    PrintFigure("keystroke_ms", Median(millis), "ms");
    return 0;
}
