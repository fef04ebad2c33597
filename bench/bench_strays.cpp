// sorvane-bench strays FILE: the stray-byte library on the file's bytes held
// in memory as two pieces (split in the middle, as a gap buffer may hold
// them), each figure against memchr over the same memory for a byte value
// that the file does not contain:
//   memchr_ms     memchr over the whole buffer (the reference)
//   count_ms      counting the bytes of the default marked set
//   lineindex_ms  building the line index
//   linecol_us    line:column of the last byte
//   histogram_ms  the 256-bin histogram
//   edit_us       line index and marked counts after overwriting byte 0
#include "bench.h"

#include "histogram.h"
#include "lineindex.h"
#include "markedcounts.h"

#include <QFile>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>

namespace {

// Every value but printable ASCII, LF and CR: the control's default.
TByteClassSet DefaultMarkedSet()
{
    TByteClassSet set{};
    for (unsigned value = 0; value < 256; ++value)
        if (!((value >= 0x20 && value < 0x7F) || value == '\n' || value == '\r'))
            set[value >> 3] |= std::uint8_t(1u << (value & 7));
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

// The median of `repeat` runs of the call, in seconds.
template <class TCall>
double MedianSeconds(int repeat, TCall call)
{
    std::vector<double> times;
    for (int run = 0; run < repeat; ++run) {
        const double start = NowSeconds();
        call();
        times.push_back(NowSeconds() - start);
    }
    return Median(times);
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
    const TByteClassSet marked = DefaultMarkedSet();
    const int repeat = options.Repeat;

    const double memchrSeconds = MedianSeconds(repeat, [&] {
        const void *volatile found = std::memchr(data, absent, size);
        (void)found;
    });
    std::size_t markedCount = 0;
    const double countSeconds = MedianSeconds(repeat, [&] { markedCount = CountInByteClass(spans, 0, size, marked); });
    TLineIndex lines;
    const double indexSeconds = MedianSeconds(repeat, [&] { lines.Build(spans); });
    TLineColumn last;
    const double lineColumnSeconds =
        MedianSeconds(std::max(repeat, 21), [&] { last = lines.LineColumn(spans, size - 1); });
    TByteHistogram counted{};
    const double histogramSeconds = MedianSeconds(repeat, [&] { counted = ByteHistogram(spans); });
    // An overwrite of the first byte with itself: the library's share of a
    // keystroke at offset 0.
    TMarkedCounts marks;
    marks.Build(spans, marked);
    const double editSeconds = MedianSeconds(std::max(repeat, 21), [&] {
        lines.Edit(spans, 0, 1, 1);
        marks.Edit(spans, 0, 1, 1);
    });

    std::fprintf(stderr, "%zu bytes, %zu marked, %llu lines (LF %llu, CRLF %llu, CR %llu), last byte at %llu:%llu\n",
                 size, markedCount, static_cast<unsigned long long>(lines.LineCount()),
                 static_cast<unsigned long long>(lines.LineEndCounts().Lf),
                 static_cast<unsigned long long>(lines.LineEndCounts().CrLf),
                 static_cast<unsigned long long>(lines.LineEndCounts().Cr),
                 static_cast<unsigned long long>(last.Line), static_cast<unsigned long long>(last.Column));
    if (counted != histogram || marks.Total() != markedCount)
        std::fprintf(stderr, "the histogram or the marked count differs between runs\n");
    PrintFigure("memchr_ms", memchrSeconds * 1e3, "ms");
    PrintFigure("count_ms", countSeconds * 1e3, "ms");
    PrintFigure("lineindex_ms", indexSeconds * 1e3, "ms");
    PrintFigure("linecol_us", lineColumnSeconds * 1e6, "us");
    PrintFigure("histogram_ms", histogramSeconds * 1e3, "ms");
    PrintFigure("edit_us", editSeconds * 1e6, "us");
    return 0;
}
