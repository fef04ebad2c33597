// sorvane-bench open FILE: what a user waits for when opening FILE, each run
// in a fresh process (the program runs itself again, with
// SORVANE_BENCH_CHILD naming the run).
//
// open_to_idle_ms: the main window is up; from the call that opens the file
// as "Open..." does after its dialog (progress dialog included) to the end
// of the first paint of the control. Five runs, all printed.
// fresh_read_ms: read() of the whole file into a freshly allocated buffer,
// the bound of any load; the median of five runs, interleaved with the opens.
// Both also as the median processor time of the working thread (_cpu_ms).
// open_peak_rss_mib: the largest peak resident memory of an open run, with
// the file's size beside it.
// detached_ms, detached_peak_rss_mib: a large file is mapped, and its pages
// are replaced by the document's own memory in the background while the
// window goes on; when that has ended, and the peak memory by then.
#include "bench.h"
#include "benchwindow.h"

#include "hexeditor.h"

#include <QApplication>
#include <QFile>
#include <QProcess>
#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <map>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kRuns = 5;
constexpr char kChildVariable[] = "SORVANE_BENCH_CHILD";

int RunOpenChild(const TBenchOptions &options)
{
    const TBenchWindow window{QString()};
    TForm1 &form = *window.Form();
    THexEditor &editor = *form.HexEditor1;
    window.Show(options.Width, options.Height);
    const double cpuStart = ThreadCpuSeconds();
    const double start = NowSeconds();
    try {
        form.OpenDocument(options.File); // as "Open..." does after its dialog
    } catch (const Exception &error) {
        std::fprintf(stderr, "%s\n", qPrintable(error.Message()));
        return 1;
    }
    editor.viewport()->repaint();
    PrintFigure("open_to_idle_ms", (NowSeconds() - start) * 1000.0, "ms");
    PrintFigure("open_to_idle_cpu_ms", (ThreadCpuSeconds() - cpuStart) * 1000.0, "ms");
    PrintFigure("open_peak_rss_mib", PeakRssMiB(), "MiB");
    if (!WaitUntilFileUnmapped(options.File, 120)) {
        std::fprintf(stderr, "the file is still mapped after 120 s\n");
        return 1;
    }
    PrintFigure("detached_ms", (NowSeconds() - start) * 1000.0, "ms");
    PrintFigure("detached_peak_rss_mib", PeakRssMiB(), "MiB");
    return 0;
}

int RunReadChild(const TBenchOptions &options)
{
    const int handle = open(QFile::encodeName(options.File).constData(), O_RDONLY | O_CLOEXEC);
    struct stat st {};
    if (handle < 0 || fstat(handle, &st) != 0)
        return 1;
    const double cpuStart = ThreadCpuSeconds();
    const double start = NowSeconds();
    const auto buffer = std::make_unique_for_overwrite<char[]>(std::size_t(std::max<off_t>(st.st_size, 1)));
    off_t done = 0;
    while (done < st.st_size) {
        const ssize_t got = read(handle, buffer.get() + done, std::size_t(st.st_size - done));
        if (got <= 0)
            break;
        done += got;
    }
    const double seconds = NowSeconds() - start;
    const double cpuSeconds = ThreadCpuSeconds() - cpuStart;
    close(handle);
    if (done != st.st_size)
        return 1;
    PrintFigure("fresh_read_ms", seconds * 1000.0, "ms");
    PrintFigure("fresh_read_cpu_ms", cpuSeconds * 1000.0, "ms");
    return 0;
}

// Runs this program again for one run; returns the figures it prints by
// name, none when it fails.
std::map<QByteArray, double> RunChild(const TBenchOptions &options, const char *kind)
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(kChildVariable), QString::fromLatin1(kind));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("open"), options.File, QStringLiteral("--size"),
                 QStringLiteral("%1x%2").arg(options.Width).arg(options.Height)});
    std::map<QByteArray, double> figures;
    if (!child.waitForFinished(-1) || child.exitCode() != 0)
        return figures;
    for (const QByteArray &line : child.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        if (fields.size() == 3)
            figures[fields[0]] = fields[1].toDouble();
    }
    return figures;
}

} // namespace

int RunOpenBench(const TBenchOptions &options)
{
    const QByteArray child = qgetenv(kChildVariable);
    if (child == "open")
        return RunOpenChild(options);
    if (child == "read")
        return RunReadChild(options);

    if (RunChild(options, "read").empty()) { // brings the file into the page cache
        std::fprintf(stderr, "cannot read %s\n", qPrintable(options.File));
        return 1;
    }
    std::vector<double> opens;
    std::vector<double> reads;
    std::vector<double> openCpu;
    std::vector<double> readCpu;
    double peak = 0;
    double detachedPeak = 0;
    std::vector<double> detached;
    for (int i = 0; i < kRuns; ++i) {
        auto read = RunChild(options, "read");
        auto open = RunChild(options, "open");
        if (read.empty() || open.empty())
            return 1;
        reads.push_back(read["fresh_read_ms"]);
        readCpu.push_back(read["fresh_read_cpu_ms"]);
        opens.push_back(open["open_to_idle_ms"]);
        openCpu.push_back(open["open_to_idle_cpu_ms"]);
        PrintFigure("open_to_idle_ms", opens.back(), "ms");
        peak = std::max(peak, open["open_peak_rss_mib"]);
        detachedPeak = std::max(detachedPeak, open["detached_peak_rss_mib"]);
        detached.push_back(open["detached_ms"]);
    }
    const double freshRead = Median(reads);
    PrintFigure("fresh_read_ms", freshRead, "ms");
    PrintFigure("open_median_vs_fresh_read", Median(opens) / freshRead, "ratio");
    // The same in processor time of the working thread, which other load on
    // the machine does not inflate.
    PrintFigure("open_to_idle_cpu_ms", Median(openCpu), "ms");
    PrintFigure("fresh_read_cpu_ms", Median(readCpu), "ms");
    struct stat st {};
    stat(QFile::encodeName(options.File).constData(), &st);
    PrintFigure("open_peak_rss_mib", peak, "MiB");
    PrintFigure("detached_ms", Median(detached), "ms");
    PrintFigure("detached_peak_rss_mib", detachedPeak, "MiB");
    PrintFigure("open_file_mib", double(st.st_size) / (1 << 20), "MiB");
    return 0;
}
