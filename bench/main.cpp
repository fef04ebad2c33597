// sorvane-bench COMMAND FILE [--repeat N] [--size WxH]
#include "bench.h"

#include <QApplication>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <map>

void PrintFigure(const char *name, double value, const char *unit)
{
    // Each figure is one line of "name value unit" with six significant digits, flushed at once so
    // a reading process sees it immediately.
    std::printf("%s %.6g %s\n", name, value, unit);
    std::fflush(stdout);
}

// Takes a copy to sort; empty gives 0, {3,1,2} gives 2, {4,1,3,2} gives (2+3)/2 = 2.5.
double Median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const std::size_t mid = values.size() / 2;
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

double NowSeconds()
{
    timespec ts{};
    // The monotonic clock is used so changes to the wall clock do not distort intervals.
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

static int Usage()
{
    std::fprintf(stderr, "usage: sorvane-bench load|save|next|prev|paint|check|keystroke|utf8|fixall|strays|edit|open|undo|find|encodings FILE [--repeat N] [--size WxH]\n       sorvane-bench tree DIR [--repeat N]\n       sorvane-bench diff - [--repeat N]\n       sorvane-bench lsp [- --repeat N]\n");
    return 2;
}

int main(int argc, char **argv)
{
    // Defaults to the offscreen platform so the benchmarks run without a display; a value the user
    // set is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    // lsp makes its own documents and needs no FILE.
    if (args.size() < 3 && !(args.size() == 2 && args.at(1) == QLatin1String("lsp")))
        return Usage();
    TBenchOptions options;
    options.File = args.value(2);
    // Options are read in pairs from index 3; a last option with no value after it is ignored,
    // e.g. "--repeat 5 --size" reads only --repeat.
    for (int i = 3; i + 1 < args.size(); i += 2) {
        if (args.at(i) == QLatin1String("--repeat")) {
            // A repeat count of zero, a negative one or a non-number becomes 1.
            options.Repeat = std::max(1, args.at(i + 1).toInt());
        } else if (args.at(i) == QLatin1String("--size")) {
            // "800x600" gives 800 and 600; a part that is not a number gives 0.
            const QStringList wh = args.at(i + 1).split(QLatin1Char('x'));
            if (wh.size() != 2)
                return Usage();
            options.Width = wh.at(0).toInt();
            options.Height = wh.at(1).toInt();
        } else {
            return Usage();
        }
    }
    // Maps each command word to its benchmark; each benchmark's return value becomes the exit
    // status.
    const std::map<QString, int (*)(const TBenchOptions &)> commands = {
        {QStringLiteral("load"), RunLoadBench}, {QStringLiteral("save"), RunSaveBench},
        {QStringLiteral("next"), RunNextBench}, {QStringLiteral("prev"), RunPrevBench},
        {QStringLiteral("paint"), RunPaintBench},
        {QStringLiteral("check"), RunCheckBench},
        {QStringLiteral("tree"), RunTreeBench},
        {QStringLiteral("diff"), RunDiffBench},
        {QStringLiteral("keystroke"), RunKeystrokeBench},
        {QStringLiteral("utf8"), RunUtf8Bench}, {QStringLiteral("fixall"), RunFixAllBench},
        {QStringLiteral("undo"), RunUndoBench},
        {QStringLiteral("strays"), RunStraysBench},
        {QStringLiteral("edit"), RunEditBench}, {QStringLiteral("open"), RunOpenBench},
        {QStringLiteral("find"), RunFindBench},
        {QStringLiteral("encodings"), RunEncodingsBench},
        {QStringLiteral("lsp"), RunLspBench},
    };
    // For "lsp" alone, File is empty because args.value(2) is out of range.
    const auto command = commands.find(args.at(1));
    if (command == commands.end())
        return Usage();
    return command->second(options);
}
