// sorvane-bench encodings FILE: files in another encoding. FILE is repeated
// to 1 GiB of Windows-1252 text, with one letter in 32 made an accented one
// (E9, "é") and one in 512 a typographic quote (93, 94): the detection of
// its encoding (detect_s; it samples, so it must not grow with the size,
// also when the first byte outside ASCII comes late: detect_late_s), and its
// conversion to UTF-8 against one memcpy of the result (convert_vs_memcpy).
#include "bench.h"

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
    std::string result;
    result.reserve(kSize + kSize / 8);
    for (int i = 0; i < options.Repeat; ++i) {
        result.clear();
        TUtf8Conversion conversion("windows-1252");
        const double start = NowSeconds();
        conversion.Convert(text.data(), text.size(), true, result);
        convert.push_back(NowSeconds() - start);
    }
    std::vector<char> target(result.size());
    for (int i = 0; i < options.Repeat; ++i) {
        const double start = NowSeconds();
        std::memcpy(target.data(), result.data(), result.size());
        copy.push_back(NowSeconds() - start);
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
    PrintFigure("convert_s", Median(convert), "s");
    PrintFigure("memcpy_result_s", Median(copy), "s");
    PrintFigure("convert_vs_memcpy", Median(convert) / Median(copy), "ratio");
    return 0;
}
