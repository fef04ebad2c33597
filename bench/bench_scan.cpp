// sorvane-bench next|prev FILE: the main window's "Next" search from the
// first byte and its "Prev" search from the last byte, each against memchr
// over the same memory for a byte value that the file does not contain.
#include "bench.h"
#include "benchwindow.h"

#include "configuration.h"
#include "hexeditor.h"
#include "mainwindow.h"
#include "sysutils.h"

#include <QPushButton>
#include <QTemporaryDir>
#include <array>
#include <cstdio>
#include <cstring>
#include <optional>

namespace {

enum class TSearchDirection { Next, Prev };

// A byte value that occurs nowhere in the data, so that memchr reads it all.
std::optional<unsigned char> AbsentByteValue(const Byte *data, std::size_t size)
{
    std::array<bool, 256> present{};
    for (std::size_t i = 0; i < size; ++i)
        present[data[i]] = true;
    for (unsigned value = 0; value < 256; ++value)
        if (!present[value])
            return static_cast<unsigned char>(value);
    return std::nullopt;
}

// Runs one click of the search from its starting end; returns the seconds.
double TimeSearch(TForm1 &form, TSearchDirection direction)
{
    THexEditor &editor = *form.HexEditor1;
    editor.Seek(direction == TSearchDirection::Next ? 0 : editor.DataSize() - 1, 0);
    const double start = NowSeconds();
    if (direction == TSearchDirection::Next)
        form.Button3Click(form.Button3);
    else
        form.Button2Click(form.Button2);
    return NowSeconds() - start;
}

double TimeMemchr(const Byte *data, std::size_t size, unsigned char absent)
{
    const double start = NowSeconds();
    const void *volatile found = std::memchr(data, absent, size);
    const double seconds = NowSeconds() - start;
    if (found)
        std::fprintf(stderr, "memchr found a byte that should be absent\n");
    return seconds;
}

int RunSearchBench(const TBenchOptions &options, TSearchDirection direction)
{
    const TBenchWindow window(options.File);
    if (!window.Form())
        return 1;
    TForm1 &form = *window.Form();
    THexEditor &editor = *form.HexEditor1;
    const int size = editor.DataSize();
    if (size <= 0) {
        std::fprintf(stderr, "the file is empty\n");
        return 1;
    }
    const Byte *data = editor.GetFastPointer(0, size);
    const std::optional<unsigned char> absent = AbsentByteValue(data, std::size_t(size));
    if (!absent) {
        std::fprintf(stderr, "every byte value occurs in the file; memchr needs one that does not\n");
        return 1;
    }
    std::vector<double> searchTimes, memchrTimes;
    for (int run = 0; run < options.Repeat; ++run) {
        searchTimes.push_back(TimeSearch(form, direction));
        memchrTimes.push_back(TimeMemchr(data, std::size_t(size), *absent));
    }
    const bool next = direction == TSearchDirection::Next;
    std::fprintf(stderr, "%s: cursor on %d after the search\n", next ? "next" : "prev", editor.GetCursorPos());
    const double search = Median(searchTimes);
    const double memchr = Median(memchrTimes);
    PrintFigure(next ? "next_s" : "prev_s", search, "s");
    PrintFigure("memchr_s", memchr, "s");
    PrintFigure(next ? "next_vs_memchr" : "prev_vs_memchr", memchr > 0 ? search / memchr : 0, "x");
    SetConfigPlaces(std::nullopt);
    return 0;
}

} // namespace

int RunNextBench(const TBenchOptions &options)
{
    return RunSearchBench(options, TSearchDirection::Next);
}

int RunPrevBench(const TBenchOptions &options)
{
    return RunSearchBench(options, TSearchDirection::Prev);
}
