// The benchmark program's commands and the helpers they share.
#pragma once

#include <QString>
#include <QStringList>
#include <vector>

struct TBenchOptions {
    QString File;
    int Repeat = 5;
    int Width = 1920;
    int Height = 1080;
};

// Prints one figure as "<name> <value> <unit>".
void PrintFigure(const char *name, double value, const char *unit);
double Median(std::vector<double> values);
double NowSeconds();
// Peak resident memory of the process so far, in MiB.
double PeakRssMiB();
// Starts a new peak-memory measurement from the current resident size.
void ResetPeakRss();
// Runs the event loop until this process maps the file no more: a document
// opened by mapping has then replaced the file's pages with its own memory.
// False when that takes longer than the timeout.
bool WaitUntilFileUnmapped(const QString &file, double timeoutSeconds);
// Processor time of this thread, which other load on the machine does not
// inflate.
double ThreadCpuSeconds();

// `sorvane --check -q` with the default configuration and the extra
// arguments on the file, against a plain read of it (the median ratio of
// options.Repeat runs); -1 when the program failed. Prints both medians as
// NAME_check_s and NAME_read_s. bench_check.cpp.
double CheckVsRead(const TBenchOptions &options, const QString &file, const QStringList &extra, const char *name);

int RunLoadBench(const TBenchOptions &options);   // bench_files.cpp
int RunSaveBench(const TBenchOptions &options);   // bench_files.cpp
int RunNextBench(const TBenchOptions &options);   // bench_scan.cpp
int RunPrevBench(const TBenchOptions &options);   // bench_scan.cpp
int RunPaintBench(const TBenchOptions &options);  // bench_paint.cpp
int RunCheckBench(const TBenchOptions &options);  // bench_check.cpp
int RunTreeBench(const TBenchOptions &options);   // bench_check.cpp
int RunDiffBench(const TBenchOptions &options);   // bench_check.cpp
int RunKeystrokeBench(const TBenchOptions &options); // bench_keystroke.cpp
int RunUtf8Bench(const TBenchOptions &options);   // bench_utf8.cpp
int RunFixAllBench(const TBenchOptions &options); // bench_utf8.cpp
int RunUndoBench(const TBenchOptions &options);   // bench_undo.cpp
int RunStraysBench(const TBenchOptions &options); // bench_strays.cpp
int RunEditBench(const TBenchOptions &options);   // bench_edit.cpp
int RunOpenBench(const TBenchOptions &options);   // bench_open.cpp
int RunFindBench(const TBenchOptions &options);   // bench_find.cpp
int RunEncodingsBench(const TBenchOptions &options); // bench_encodings.cpp
int RunLspBench(const TBenchOptions &options);    // bench_lsp.cpp (takes no FILE)
