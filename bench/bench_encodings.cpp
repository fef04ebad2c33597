// sorvane-bench encodings FILE: files in another encoding. FILE is repeated
// to 1 GiB of Windows-1252 text, with one letter in 32 made an accented one
// (E9, "é") and one in 512 a typographic quote (93, 94): the detection of
// its encoding (detect_s; it samples, so it must not grow with the size,
// also when the first byte outside ASCII comes late: detect_late_s), and its
// conversion to UTF-8 against one memcpy of the result (convert_vs_memcpy).
// Both write into memory written before: the conversion into the buffer of
// its previous run (its first run, into fresh memory, is timed apart as
// convert_fresh_s), the copy into a buffer filled once before; the same
// conversion without AVX2 (convert_plain_vs_memcpy). Then the
// preview the "Convert to UTF-8" dialog works out, a slice at a time: the
// whole of it (preview_s) and its longest step (preview_step_max_ms), for
// which the dialog's events wait.
#include "bench.h"

#include "conversionpreview.h"
#include "convertdialog.h"
#include "encodingguess.h"
#include "utf8conversion.h"

#include <QFile>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kSize = std::size_t(1) << 30;

TDocumentSpans Whole(const std::vector<std::uint8_t> &bytes)
{
    return {{{bytes.data(), bytes.size()}, {}}};
}

} // namespace

int RunEncodingsBench(const TBenchOptions &options)
{
    QFile file(options.File);
    if (!file.open(QIODevice::ReadOnly) || file.size() == 0) {
        std::fprintf(stderr, "%s: cannot read it, or it is empty\n", qPrintable(options.File));
        return 2;
    }
    const QByteArray source = file.readAll();
    std::vector<std::uint8_t> text(kSize);
    for (std::size_t at = 0; at < kSize;) {
        const std::size_t run = std::min(kSize - at, std::size_t(source.size()));
        std::memcpy(text.data() + at, source.constData(), run);
        at += run;
    }
    std::size_t letters = 0;
    for (std::uint8_t &byte : text) {
        if ((byte | 0x20) < 'a' || (byte | 0x20) > 'z')
            continue;
        ++letters;
        if (letters % 512 == 0)
            byte = letters % 1024 == 0 ? 0x94 : 0x93;
        else if (letters % 32 == 0)
            byte = 0xE9;
    }

    std::vector<double> detect, convert, copy;
    TEncodingGuess guess;
    for (int i = 0; i < options.Repeat; ++i) {
        const double start = NowSeconds();
        guess = GuessEncoding(Whole(text));
        detect.push_back(NowSeconds() - start);
    }
    // The first conversion writes into fresh memory, timed apart; then a
    // conversion and a copy of its result take turns, so that other load on
    // the machine falls on both alike.
    // The result's memory is reserved once, as a caller that knows the
    // size does: growing it on the way moves it, and the moved pages are
    // slow to reach again on some systems.
    TByteBuffer result;
    result.Reserve(kSize + kSize / 4);
    double fresh = 0;
    {
        TUtf8Conversion conversion("windows-1252");
        const double start = NowSeconds();
        conversion.Convert(text.data(), text.size(), true, result);
        fresh = NowSeconds() - start;
    }
    std::vector<std::uint8_t> target(result.Size(), 1);
    std::vector<double> convertCpu, copyCpu, convertPlain;
    for (int i = 0; i < options.Repeat; ++i) {
        // The plain C++ path, for processors without AVX2.
        result.Clear();
        TUtf8Conversion plain("windows-1252", TByteScanPath::Table);
        const double plainStart = NowSeconds();
        plain.Convert(text.data(), text.size(), true, result);
        convertPlain.push_back(NowSeconds() - plainStart);

        result.Clear();
        TUtf8Conversion conversion("windows-1252");
        double start = NowSeconds();
        double cpuStart = ThreadCpuSeconds();
        conversion.Convert(text.data(), text.size(), true, result);
        convert.push_back(NowSeconds() - start);
        convertCpu.push_back(ThreadCpuSeconds() - cpuStart);
        start = NowSeconds();
        cpuStart = ThreadCpuSeconds();
        std::memcpy(target.data(), result.Data(), result.Size());
        copy.push_back(NowSeconds() - start);
        copyCpu.push_back(ThreadCpuSeconds() - cpuStart);
    }
    std::vector<double> preview;
    double longestStep = 0;
    for (int i = 0; i < options.Repeat; ++i) {
        const double start = NowSeconds();
        TConversionPreviewer previewer(Whole(text), "windows-1252");
        for (bool done = false; !done;) {
            const double step = NowSeconds();
            done = previewer.More(TConvertDialog::kSliceBytes);
            longestStep = std::max(longestStep, NowSeconds() - step);
        }
        preview.push_back(NowSeconds() - start);
    }
    // The first byte outside ASCII near the end: the sample is found by one
    // scan at memory speed.
    std::vector<std::uint8_t> late(text);
    for (std::size_t at = 0; at + (std::size_t(1) << 20) < late.size(); ++at)
        if (late[at] >= 0x80)
            late[at] = 'e';
    std::vector<double> detectLate;
    for (int i = 0; i < options.Repeat; ++i) {
        const double start = NowSeconds();
        GuessEncoding(Whole(late));
        detectLate.push_back(NowSeconds() - start);
    }
    std::printf("detected %s (confidence %d)\n", guess.Name.c_str(), guess.Confidence);
    PrintFigure("detect_s", Median(detect), "s");
    PrintFigure("detect_late_s", Median(detectLate), "s");
    PrintFigure("convert_fresh_s", fresh, "s");
    PrintFigure("convert_s", Median(convert), "s");
    PrintFigure("memcpy_result_s", Median(copy), "s");
    PrintFigure("convert_vs_memcpy", Median(convert) / Median(copy), "ratio");
    // The same by processor time, which waiting for another process does
    // not inflate.
    PrintFigure("convert_vs_memcpy_cpu", Median(convertCpu) / Median(copyCpu), "ratio");
    PrintFigure("convert_plain_vs_memcpy", Median(convertPlain) / Median(copy), "ratio");
    PrintFigure("preview_s", Median(preview), "s");
    PrintFigure("preview_step_max_ms", longestStep * 1000.0, "ms");
    return 0;
}
