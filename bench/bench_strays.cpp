// sorvane-bench strays FILE: the stray-byte library on the file's bytes held
// in memory as two pieces (split in the middle, as a gap buffer may hold
// them), each figure against memchr over the same memory for a byte value
// that the file does not contain:
//   memchr_ms     memchr over the whole buffer (the reference)
//   count_ms      counting the bytes of the default marked set
//   lineindex_ms  building the line index
//   linecol_us    line:column of the last byte
//   histogram_ms  the 256-bin histogram (its rate histogram_gbps, and the
//                 processor time it took, histogram_cpu_ms)
//   edit_us       line index and marked counts after overwriting byte 0
// and the ratios count_vs_memchr and lineindex_vs_memchr. The whole-buffer
// passes are timed in turn within each run, and each figure is the median.
#include "bench.h"

#include "histogram.h"
#include "lineindex.h"
#include "markedcounts.h"

#include <QFile>
#include <ctime>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>

namespace {

// Every value but printable ASCII, LF and CR: the control's default.
TByteSet DefaultMarkedSet()
{
    TByteSet set{};
    for (unsigned value = 0; value < 256; ++value)
        if (!((value >= 0x20 && value < 0x7F) || value == '\n' || value == '\r'))
            set.Add(std::uint8_t(value));
    return set;
}

struct TFileBytes {
    std::unique_ptr<std::uint8_t[]> Data;
    std::size_t Size = 0;
};

std::optional<TFileBytes> ReadWholeFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(path), qPrintable(file.errorString()));
        return std::nullopt;
    }
    TFileBytes bytes;
    bytes.Size = std::size_t(file.size());
    bytes.Data.reset(new std::uint8_t[bytes.Size ? bytes.Size : 1]);
    if (file.read(reinterpret_cast<char *>(bytes.Data.get()), qint64(bytes.Size)) != qint64(bytes.Size)) {
        std::fprintf(stderr, "%s: could not read the whole file\n", qPrintable(path));
        return std::nullopt;
    }
    return bytes;
}

// Seconds taken by one call.
template <class TCall>
double Seconds(TCall call)
{
    const double start = NowSeconds();
    call();
    return NowSeconds() - start;
}

}  // namespace

int RunStraysBench(const TBenchOptions &options)
{
    const std::optional<TFileBytes> file = ReadWholeFile(options.File);
    if (!file)
        return 1;
    const std::uint8_t *data = file->Data.get();
    const std::size_t size = file->Size;
    if (size == 0) {
        std::fprintf(stderr, "the file is empty\n");
        return 1;
    }
    const TDocumentSpans spans = {TByteSpan{data, size / 2}, TByteSpan{data + size / 2, size - size / 2}};
    const TByteHistogram histogram = ByteHistogram(spans);
    int absent = -1;
    for (int value = 0; value < 256 && absent < 0; ++value)
        if (histogram[value] == 0)
            absent = value;
    if (absent < 0) {
        std::fprintf(stderr, "every byte value occurs in the file; memchr needs one that does not\n");
        return 1;
    }
    const TByteSet marked = DefaultMarkedSet();
    const int repeat = options.Repeat;

    // Taking turns within each run lets a change in the machine's load fall
    // on all the passes alike.
    std::vector<double> memchrTimes, countTimes, indexTimes, histogramTimes, histogramCpuTimes;
    std::vector<double> lineColumnTimes, editTimes;
    std::size_t markedCount = 0;
    TLineIndex lines;
    TByteHistogram counted{};
    for (int run = 0; run < repeat; ++run) {
        memchrTimes.push_back(Seconds([&] {
            const void *volatile found = std::memchr(data, absent, size);
            (void)found;
        }));
        countTimes.push_back(Seconds([&] { markedCount = CountInByteClass(spans, 0, size, marked); }));
        indexTimes.push_back(Seconds([&] { lines.Build(spans); }));
        const double cpuStart = ThreadCpuSeconds();
        histogramTimes.push_back(Seconds([&] { counted = ByteHistogram(spans); }));
        histogramCpuTimes.push_back(ThreadCpuSeconds() - cpuStart);
    }
    TLineColumn last;
    // An overwrite of the first byte with itself: the library's share of a
    // keystroke at offset 0.
    TMarkedCounts marks;
    marks.Build(spans, marked);
    for (int run = 0; run < std::max(repeat, 21); ++run) {
        lineColumnTimes.push_back(Seconds([&] { last = lines.LineColumn(spans, size - 1); }));
        editTimes.push_back(Seconds([&] {
            lines.Edit(spans, 0, 1, 1);
            marks.Edit(spans, 0, 1, 1);
        }));
    }

    std::fprintf(stderr, "%zu bytes, %zu marked, %llu lines (LF %llu, CRLF %llu, CR %llu), last byte at %llu:%llu\n",
                 size, markedCount, static_cast<unsigned long long>(lines.LineCount()),
                 static_cast<unsigned long long>(lines.LineEndCounts().Lf),
                 static_cast<unsigned long long>(lines.LineEndCounts().CrLf),
                 static_cast<unsigned long long>(lines.LineEndCounts().Cr),
                 static_cast<unsigned long long>(last.Line), static_cast<unsigned long long>(last.Column));
    if (counted != histogram || marks.Total() != markedCount)
        std::fprintf(stderr, "the histogram or the marked count differs between runs\n");
    PrintFigure("memchr_ms", Median(memchrTimes) * 1e3, "ms");
    PrintFigure("count_ms", Median(countTimes) * 1e3, "ms");
    PrintFigure("lineindex_ms", Median(indexTimes) * 1e3, "ms");
    PrintFigure("linecol_us", Median(lineColumnTimes) * 1e6, "us");
    PrintFigure("histogram_ms", Median(histogramTimes) * 1e3, "ms");
    PrintFigure("histogram_gbps", double(size) / 1e9 / Median(histogramTimes), "GB/s");
    // The processor time of the same passes: on a busy machine it shows the
    // rate the histogram reaches while it runs.
    PrintFigure("histogram_cpu_ms", Median(histogramCpuTimes) * 1e3, "ms");
    PrintFigure("count_vs_memchr", Median(countTimes) / Median(memchrTimes), "x");
    PrintFigure("lineindex_vs_memchr", Median(indexTimes) / Median(memchrTimes), "x");
    PrintFigure("edit_us", Median(editTimes) * 1e6, "us");
    return 0;
}
