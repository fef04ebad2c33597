// sorvane-bench paint FILE [--size WxH] [--repeat N]: full repaints of the
// main window's control at the given size with FILE loaded, with the view at
// the top, in the middle and at the end of the document. Prints the median
// time of one repaint and the number of data cells drawn per repaint.
#include "bench.h"
#include "benchwindow.h"

#include "configuration.h"
#include "hexeditor.h"
#include "mainwindow.h"
#include "sysutils.h"

#include <QApplication>
#include <QFrame>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <ctime>

namespace {

struct TViewFigures {
    std::vector<double> Millis;
    std::vector<double> CpuMillis;
    std::vector<double> Cells;
};

struct TRepaintTime {
    double Seconds;
    double CpuSeconds;
};

// Repaints the control synchronously. The counter, raised by the draw-cell
// handler, starts from zero.
TRepaintTime TimeRepaint(THexEditor &editor, int &dataCells)
{
    dataCells = 0;
    const double cpuStart = ThreadCpuSeconds();
    const double start = NowSeconds();
    editor.viewport()->repaint();
    return {NowSeconds() - start, ThreadCpuSeconds() - cpuStart};
}

TViewFigures MeasureView(THexEditor &editor, int topRow, int repeat, int &dataCells)
{
    editor.SetTopRow(topRow);
    QApplication::processEvents();
    TimeRepaint(editor, dataCells); // warms the glyph cache for this view
    TViewFigures figures;
    for (int i = 0; i < repeat; ++i) {
        const TRepaintTime time = TimeRepaint(editor, dataCells);
        figures.Millis.push_back(time.Seconds * 1000.0);
        figures.CpuMillis.push_back(time.CpuSeconds * 1000.0);
        figures.Cells.push_back(dataCells);
    }
    return figures;
}

} // namespace

int RunPaintBench(const TBenchOptions &options)
{
    const TBenchWindow window(options.File);
    if (!window.Form())
        return 1;
    TForm1 &form = *window.Form();
    THexEditor &editor = *form.HexEditor1;
    window.Show(options.Width, options.Height);
    std::fprintf(stderr, "control %dx%d, viewport %dx%d, %d rows\n", editor.width(), editor.height(),
                 editor.viewport()->width(), editor.viewport()->height(), editor.RowCount());

    // Count the data cells that the main window's marker is asked about.
    int dataCells = 0;
    const THexDrawCellEvent marker = editor.OnDrawCell;
    editor.OnDrawCell = [&](QObject *sender, TCanvas *canvas, int col, int row, QString &text, TRect rect,
                            bool &defaultDraw) {
        if (col >= 2 && row >= 2)
            ++dataCells;
        marker(sender, canvas, col, row, text, rect, defaultDraw);
    };

    const int firstRow = editor.FixedRows();
    const int lastTop = editor.MaxTopRow();
    const int views[3] = {firstRow, firstRow + (lastTop - firstRow) / 2, lastTop};
    const char *const names[3] = {"paint_ms_top", "paint_ms_middle", "paint_ms_end"};
    std::vector<double> allMillis;
    std::vector<double> allCpuMillis;
    std::vector<double> allCells;
    for (int v = 0; v < 3; ++v) {
        const TViewFigures figures = MeasureView(editor, views[v], options.Repeat, dataCells);
        PrintFigure(names[v], Median(figures.Millis), "ms");
        allMillis.insert(allMillis.end(), figures.Millis.begin(), figures.Millis.end());
        allCpuMillis.insert(allCpuMillis.end(), figures.CpuMillis.begin(), figures.CpuMillis.end());
        allCells.insert(allCells.end(), figures.Cells.begin(), figures.Cells.end());
    }
    PrintFigure("paint_ms", Median(allMillis), "ms");
    PrintFigure("paint_cpu_ms", Median(allCpuMillis), "ms");
    PrintFigure("paint_cells", Median(allCells), "cells");
    const auto [fewest, most] = std::minmax_element(allCells.begin(), allCells.end());
    if (*fewest != *most)
        std::fprintf(stderr, "data cells per repaint vary between views: %g to %g\n", *fewest, *most);
    return 0;
}
