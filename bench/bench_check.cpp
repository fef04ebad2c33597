// sorvane-bench check FILE: the program's --check on a clean text file and
// on a copy with 10^6 marked bytes, each against plain read() of the file in
// 1 MiB blocks into a reused buffer, and grep's search for the same bytes as
// a reference. The program runs as the user runs it, as a process of its
// own, with the default configuration; its start-up, timed on an empty
// file, is given on its own as well. On a busy machine, where waiting for a
// processor swamps both, the processor time of the check and of the plain
// read tell the cost apart.
#include "bench.h"

#include <QCoreApplication>
#include <QFile>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <functional>
#include <sys/resource.h>
#include <unistd.h>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kReadBlock = std::size_t(1) << 20;
constexpr std::int64_t kMarkedBytes = 1000000;

const QByteArray DefaultConfig = "[Sorvane]\n"
                                 "Range1Start=0\nRange1End=9\n"
                                 "Range2Start=11\nRange2End=12\n"
                                 "Range3Start=14\nRange3End=31\n"
                                 "Range4Start=127\nRange4End=255\n";

// Reads the whole file with read() in 1 MiB blocks into one buffer;
// returns seconds, or -1.
double TimePlainRead(const QString &path)
{
    std::vector<char> buffer(kReadBlock);
    const double start = NowSeconds();
    const int handle = open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (handle < 0)
        return -1;
    while (read(handle, buffer.data(), buffer.size()) > 0) {
    }
    close(handle);
    return NowSeconds() - start;
}

double ThreadCpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

// User and system time of the children waited for so far.
double ChildrenCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
}

// Processor time of a plain read of the file.
double CpuOfPlainRead(const QString &path)
{
    const double start = ThreadCpuSeconds();
    TimePlainRead(path);
    return ThreadCpuSeconds() - start;
}

// Runs the program to its end with standard output thrown away; returns
// seconds, or -1 when it did not exit with one of the expected statuses.
double TimeProgram(const QString &program, const QStringList &arguments, std::initializer_list<int> statuses,
                   const QString &locale = {}, const QString &folder = {})
{
    QProcess process;
    process.setStandardOutputFile(QProcess::nullDevice());
    if (!folder.isEmpty())
        process.setWorkingDirectory(folder);
    if (!locale.isEmpty()) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("LC_ALL"), locale);
        process.setProcessEnvironment(environment);
    }
    const double start = NowSeconds();
    process.start(program, arguments);
    process.waitForFinished(-1);
    const double seconds = NowSeconds() - start;
    const bool expected = process.exitStatus() == QProcess::NormalExit
        && std::find(statuses.begin(), statuses.end(), process.exitCode()) != statuses.end();
    if (!expected)
        std::fprintf(stderr, "%s failed: %s\n", qPrintable(program), process.readAllStandardError().constData());
    return expected ? seconds : -1;
}

// Median seconds of repeated runs, each run next to a plain read of the
// file, so that both meet the same state of the machine; returns
// {run, read}.
std::pair<double, double> MedianAgainstRead(const TBenchOptions &options, const QString &file,
                                            const std::function<double()> &run,
                                            double (*read)(const QString &) = TimePlainRead)
{
    std::vector<double> runs;
    std::vector<double> reads;
    for (int i = 0; i < options.Repeat; ++i) {
        reads.push_back(read(file));
        runs.push_back(run());
    }
    return {Median(runs), Median(reads)};
}

// A copy of the file with kMarkedBytes bytes, evenly spread, set to 0x01.
bool WriteMarkedCopy(const QString &source, const QString &target)
{
    QFile in(source);
    QFile out(target);
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly))
        return false;
    const std::int64_t size = in.size();
    const std::int64_t step = std::max<std::int64_t>(1, size / kMarkedBytes);
    std::int64_t marked = 0;
    for (std::int64_t offset = 0; offset < size;) {
        QByteArray block = in.read(std::int64_t(kReadBlock));
        if (block.isEmpty())
            return false;
        for (std::int64_t at = (step - offset % step) % step; at < block.size() && marked < kMarkedBytes;
             at += step, ++marked)
            block[qsizetype(at)] = '\x01';
        offset += block.size();
        if (out.write(block) != block.size())
            return false;
    }
    return marked == kMarkedBytes;
}

} // namespace

double CheckVsRead(const TBenchOptions &options, const QString &file, const QStringList &extra, const char *name)
{
    const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/../main/sorvane");
    QTemporaryDir dir(QFileInfo(file).absolutePath() + QStringLiteral("/sorvane-bench-XXXXXX"));
    const QString config = dir.filePath(QStringLiteral("sorvane.ini"));
    QFile configFile(config);
    if (!dir.isValid() || !configFile.open(QIODevice::WriteOnly) || configFile.write(DefaultConfig) < 0)
        return -1;
    configFile.close();
    const QStringList arguments = QStringList{QStringLiteral("--check"), QStringLiteral("-q"),
                                              QStringLiteral("--config=") + config} + extra + QStringList{file};
    TimePlainRead(file);
    bool failed = false;
    const auto [seconds, read] = MedianAgainstRead(options, file, [&] {
        const double run = TimeProgram(program, arguments, {0, 1});
        failed = failed || run < 0;
        return run;
    });
    // Both sides of the ratio, so that a fast or slow read shows.
    PrintFigure((std::string(name) + "_check_s").c_str(), seconds, "s");
    PrintFigure((std::string(name) + "_read_s").c_str(), read, "s");
    return failed ? -1 : seconds / read;
}

int RunCheckBench(const TBenchOptions &options)
{
    const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/../main/sorvane");
    QTemporaryDir dir(QFileInfo(options.File).absolutePath() + QStringLiteral("/sorvane-bench-XXXXXX"));
    const QString config = dir.filePath(QStringLiteral("sorvane.ini"));
    QFile configFile(config);
    if (!dir.isValid() || !configFile.open(QIODevice::WriteOnly) || configFile.write(DefaultConfig) < 0) {
        std::fprintf(stderr, "cannot write a configuration beside %s\n", qPrintable(options.File));
        return 1;
    }
    configFile.close();
    const QString configOption = QStringLiteral("--config=") + config;
    TimePlainRead(options.File); // brings the file into the page cache

    const auto check = [&](const QString &file, bool quiet) {
        QStringList arguments = {QStringLiteral("--check"), configOption, file};
        if (quiet)
            arguments.insert(1, QStringLiteral("-q"));
        return [=] { return TimeProgram(program, arguments, {0, 1}); };
    };
    const QString empty = dir.filePath(QStringLiteral("empty"));
    QFile(empty).open(QIODevice::WriteOnly);
    std::vector<double> startups;
    for (int i = 0; i < options.Repeat; ++i)
        startups.push_back(check(empty, true)());
    const double startup = Median(startups);
    const auto [quietSeconds, readSeconds] = MedianAgainstRead(options, options.File, check(options.File, true));
    PrintFigure("read_s", readSeconds, "s");
    PrintFigure("check_s", quietSeconds, "s");
    PrintFigure("check_vs_read", quietSeconds / readSeconds, "ratio");
    PrintFigure("startup_s", startup, "s");
    PrintFigure("check_without_startup_vs_read", (quietSeconds - startup) / readSeconds, "ratio");
    const auto [checkCpu, readCpu] = MedianAgainstRead(options, options.File, [&] {
        const double before = ChildrenCpuSeconds();
        check(options.File, true)();
        return ChildrenCpuSeconds() - before;
    }, CpuOfPlainRead);
    PrintFigure("check_cpu_vs_read_cpu", checkCpu / readCpu, "ratio");
    const auto [textSeconds, textRead] = MedianAgainstRead(options, options.File, check(options.File, false));
    PrintFigure("check_text_vs_read", textSeconds / textRead, "ratio");

    const QString marked = dir.filePath(QStringLiteral("marked"));
    if (!WriteMarkedCopy(options.File, marked)) {
        std::fprintf(stderr, "cannot write the copy with marked bytes\n");
        return 1;
    }
    TimePlainRead(marked);
    const auto [markedSeconds, markedRead] = MedianAgainstRead(options, marked, check(marked, true));
    PrintFigure("check_marked_vs_read", markedSeconds / markedRead, "ratio");
    const auto [markedTextSeconds, markedTextRead] = MedianAgainstRead(options, marked, check(marked, false));
    PrintFigure("check_marked_text_vs_read", markedTextSeconds / markedTextRead, "ratio");
    QFile::remove(marked);

    const auto grep = [&] {
        return TimeProgram(QStringLiteral("grep"), {"-c", "-P", "[^\\x20-\\x7e\\r\\n]", options.File}, {0, 1},
                           QStringLiteral("C"));
    };
    const auto [grepSeconds, grepRead] = MedianAgainstRead(options, options.File, grep);
    PrintFigure("grep_s", grepSeconds, "s");
    PrintFigure("grep_vs_read", grepSeconds / grepRead, "ratio");
    return 0;
}

// sorvane-bench tree DIR: `sorvane --check -q` on a whole tree against
// ripgrep counting the same bytes (the default marked ranges as a byte
// class) in it, both walking it on every processor and leaving out what
// the ignore files, hidden names and binary content exclude. The tree is
// read once first, so that both meet it in the page cache.
int RunTreeBench(const TBenchOptions &options)
{
    const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/../main/sorvane");
    QTemporaryDir dir;
    const QString config = dir.filePath(QStringLiteral("sorvane.ini"));
    QFile configFile(config);
    if (!dir.isValid() || !configFile.open(QIODevice::WriteOnly) || configFile.write(DefaultConfig) < 0) {
        std::fprintf(stderr, "cannot write a configuration\n");
        return 1;
    }
    configFile.close();
    const QString rg = QStringLiteral("rg");
    const QStringList rgArguments = {QStringLiteral("-c"), QStringLiteral("--no-messages"),
                                     QStringLiteral("(?-u)[\\x00-\\x09\\x0B\\x0C\\x0E-\\x1F\\x7F-\\xFF]"),
                                     options.File};
    const QStringList checkArguments = {QStringLiteral("--check"), QStringLiteral("-q"),
                                        QStringLiteral("--config=") + config, options.File};
    // Warms the page cache, and finds out whether ripgrep is there.
    if (TimeProgram(rg, rgArguments, {0, 1}) < 0) {
        std::fprintf(stderr, "ripgrep (rg) is needed as the reference\n");
        return 1;
    }
    TimeProgram(program, checkArguments, {0, 1});
    std::vector<double> checks;
    std::vector<double> rgs;
    for (int i = 0; i < options.Repeat; ++i) {
        rgs.push_back(TimeProgram(rg, rgArguments, {0, 1}));
        checks.push_back(TimeProgram(program, checkArguments, {0, 1}));
    }
    const double check = Median(checks);
    const double reference = Median(rgs);
    QStringList one = checkArguments;
    one.insert(1, QStringLiteral("-j1"));
    std::vector<double> singles;
    for (int i = 0; i < options.Repeat; ++i)
        singles.push_back(TimeProgram(program, one, {0, 1}));
    PrintFigure("rg_s", reference, "s");
    PrintFigure("tree_check_s", check, "s");
    PrintFigure("tree_check_j1_s", Median(singles), "s");
    PrintFigure("tree_vs_rg", check / reference, "ratio");
    return check > 0 && reference > 0 ? 0 : 1;
}

// sorvane-bench diff: a git repository of 10,000 small text files with 10
// of them changed since the last commit; `sorvane --check -q --diff`,
// which finds the changed files and lines itself, against checking those
// 10 files plus one `git diff` run, the least that work could cost.
int RunDiffBench(const TBenchOptions &options)
{
    const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/../main/sorvane");
    QTemporaryDir dir;
    const QString repo = dir.path();
    const auto git = [&](const QStringList &arguments) {
        QProcess process;
        process.setWorkingDirectory(repo);
        process.start(QStringLiteral("git"), arguments);
        return process.waitForFinished(-1) && process.exitCode() == 0;
    };
    if (!dir.isValid() || !git({"init", "-q"}) || !git({"config", "user.email", "bench@example.org"})
        || !git({"config", "user.name", "bench"})) {
        std::fprintf(stderr, "git is needed\n");
        return 1;
    }
    QStringList changed;
    for (int i = 0; i < 10000; ++i) {
        const QString name = QStringLiteral("d%1/f%2.txt").arg(i % 100).arg(i);
        QDir(repo).mkpath(QStringLiteral("d%1").arg(i % 100));
        QFile file(repo + '/' + name);
        if (!file.open(QIODevice::WriteOnly))
            return 1;
        for (int line = 0; line < 40; ++line)
            file.write(QByteArray("line ") + QByteArray::number(line) + " of a plain text file\n");
        if (i % 1000 == 7)
            changed << name;
    }
    if (!git({"add", "-A"}) || !git({"commit", "-q", "-m", "files"}))
        return 1;
    for (const QString &name : changed) {
        QFile file(repo + '/' + name);
        if (!file.open(QIODevice::Append))
            return 1;
        file.write("a new line with a stray \x01\n");
    }
    const QStringList diffArguments = {QStringLiteral("--check"), QStringLiteral("-q"), QStringLiteral("--diff")};
    const QStringList fileArguments = QStringList{QStringLiteral("--check"), QStringLiteral("-q"), QStringLiteral("--")} + changed;
    std::vector<double> diffs;
    std::vector<double> plains;
    for (int i = 0; i < options.Repeat; ++i) {
        diffs.push_back(TimeProgram(program, diffArguments, {1}, {}, repo));
        const double gitDiff = TimeProgram(QStringLiteral("git"), {"diff", "--unified=0", "HEAD"}, {0}, {}, repo);
        plains.push_back(gitDiff + TimeProgram(program, fileArguments, {1}, {}, repo));
    }
    const double diff = Median(diffs);
    const double plain = Median(plains);
    PrintFigure("diff_check_s", diff, "s");
    PrintFigure("ten_files_plus_git_diff_s", plain, "s");
    PrintFigure("diff_vs_ten_files", diff / plain, "ratio");
    return diff > 0 && plain > 0 ? 0 : 1;
}
