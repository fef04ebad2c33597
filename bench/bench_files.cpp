// sorvane-bench load|save FILE: loading and saving a document, each against
// the plain system calls that bound it.
#include "bench.h"

#include "hexeditor.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr std::size_t kSystemBlock = std::size_t(1) << 20;

QByteArray NativePath(const QString &path)
{
    return QFile::encodeName(path);
}

std::int64_t FileSize(const QString &path)
{
    struct stat st {};
    return stat(NativePath(path).constData(), &st) == 0 ? std::int64_t(st.st_size) : -1;
}

// Reads the whole file with read() in 1 MiB blocks into a freshly mapped
// anonymous block offered for huge pages, then frees it; returns seconds.
double TimeReadIntoFreshBlock(const QString &path, std::int64_t size)
{
    const double start = NowSeconds();
    const std::size_t length = std::size_t(std::max<std::int64_t>(size, 1));
    void *block = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (block == MAP_FAILED)
        return -1;
    madvise(block, length, MADV_HUGEPAGE);
    const int handle = open(NativePath(path).constData(), O_RDONLY | O_CLOEXEC);
    auto *target = static_cast<char *>(block);
    std::int64_t done = 0;
    while (handle >= 0 && done < size) {
        const ssize_t got = read(handle, target + done, std::min<std::size_t>(kSystemBlock, std::size_t(size - done)));
        if (got <= 0)
            break;
        done += got;
    }
    if (handle >= 0)
        close(handle);
    const double seconds = NowSeconds() - start;
    munmap(block, length);
    return done == size ? seconds : -1;
}

void SyncDirectoryOf(const QString &path)
{
    const int handle = open(NativePath(QFileInfo(path).absolutePath()).constData(), O_RDONLY | O_DIRECTORY);
    if (handle >= 0) {
        fsync(handle);
        close(handle);
    }
}

// Writes the bytes with write() in 1 MiB blocks to a new file and flushes it
// to disk as a safe save does (file, then its folder); returns seconds.
double TimeWriteNewFile(const QString &path, const Byte *data, std::int64_t size)
{
    const double start = NowSeconds();
    const int handle = open(NativePath(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (handle < 0)
        return -1;
    std::int64_t done = 0;
    while (done < size) {
        const ssize_t put = write(handle, data + done, std::min<std::size_t>(kSystemBlock, std::size_t(size - done)));
        if (put <= 0)
            break;
        done += put;
    }
    fsync(handle);
    close(handle);
    SyncDirectoryOf(path);
    const double seconds = NowSeconds() - start;
    return done == size ? seconds : -1;
}

bool LoadInto(THexEditor &editor, const QString &path)
{
    try {
        editor.LoadFromFile(path);
        return true;
    } catch (const Exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return false;
    }
}

} // namespace

int RunLoadBench(const TBenchOptions &options)
{
    const std::int64_t size = FileSize(options.File);
    if (size < 0) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(options.File));
        return 1;
    }
    TimeReadIntoFreshBlock(options.File, size); // brings the file into the page cache

    // Every timed load replaces a document already held, as a second
    // "Open..." does. Plain reads and loads alternate, so that both meet the
    // same state of the machine.
    THexEditor editor;
    editor.Loaded();
    if (!LoadInto(editor, options.File))
        return 1;
    std::vector<double> limit;
    std::vector<double> load;
    for (int i = 0; i < options.Repeat; ++i) {
        limit.push_back(TimeReadIntoFreshBlock(options.File, size));
        const double start = NowSeconds();
        if (!LoadInto(editor, options.File))
            return 1;
        load.push_back(NowSeconds() - start);
    }
    // The peak memory of one more load, counted from the document it replaces.
    ResetPeakRss();
    if (!LoadInto(editor, options.File))
        return 1;
    const double loadSeconds = Median(load);
    const double limitSeconds = Median(limit);
    PrintFigure("load_s", loadSeconds, "s");
    PrintFigure("limit_s", limitSeconds, "s");
    PrintFigure("load_vs_limit", loadSeconds / limitSeconds, "ratio");
    PrintFigure("load_peak_rss_mib", PeakRssMiB(), "MiB");
    return 0;
}

int RunSaveBench(const TBenchOptions &options)
{
    THexEditor editor;
    editor.Loaded();
    if (!LoadInto(editor, options.File))
        return 1;
    const QString savePath = options.File + QStringLiteral(".bench-save");
    const QString writePath = options.File + QStringLiteral(".bench-write");
    const std::int64_t size = editor.DataSize();
    const Byte *data = editor.GetFastPointer(0, editor.DataSize());

    // Saves and plain writes alternate, each going first every other time,
    // so that both meet the same state of the disk and the page cache.
    std::vector<double> save;
    std::vector<double> write;
    const auto timeSave = [&]() -> bool {
        QFile::remove(savePath);
        const double start = NowSeconds();
        try {
            editor.SaveToFile(savePath, false);
        } catch (const Exception &e) {
            std::fprintf(stderr, "%s\n", e.what());
            QFile::remove(savePath);
            return false;
        }
        save.push_back(NowSeconds() - start);
        QFile::remove(savePath);
        return true;
    };
    const auto timeWrite = [&] {
        QFile::remove(writePath);
        write.push_back(TimeWriteNewFile(writePath, data, size));
        QFile::remove(writePath);
    };
    for (int i = 0; i < options.Repeat; ++i) {
        if (i % 2 != 0)
            timeWrite();
        if (!timeSave())
            return 1;
        if (i % 2 == 0)
            timeWrite();
    }
    const double saveSeconds = Median(save);
    const double writeSeconds = Median(write);
    PrintFigure("save_s", saveSeconds, "s");
    PrintFigure("write_s", writeSeconds, "s");
    PrintFigure("save_vs_write", saveSeconds / writeSeconds, "ratio");
    return 0;
}
