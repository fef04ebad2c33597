// sorvane-bench utf8 FILE: the UTF-8 mode's Next and Prev searches over a
// document with nothing marked, against memchr over the same memory. FILE
// must be ASCII text with no marked byte (no TAB); the searches run over it
// as it is, and over the same number of bytes of Cyrillic text made from it
// by turning each ASCII letter into a Cyrillic one, and of text that mixes
// Latin, Cyrillic, Arabic, Devanagari and emoji word by word, with the
// joiners, marks and selectors that these need (nothing of it is marked:
// next_utf8_multiscript_s), and of text written like French or Portuguese,
// where a few letters of each line carry accents, now and then two in a
// row (next_utf8_latin_s: the mojibake class looks at those). The
// program's `--check -q` runs over that mixed text
// (check_multiscript_vs_read) and, in UTF-8 mode, over as many random
// bytes (check_binary_utf8_vs_read), against a plain read of the file;
// count_binary_utf8_s is the window's count of the random bytes' marked
// units.
//
// sorvane-bench fixall FILE: "Fix all like this" over FILE with 100,000
// no-break spaces written into it at even distances (UTF-8 mode: each
// becomes a space), against one memcpy of the document, both into fresh
// memory (fixall_ms, memcpy_ms) and into memory written before (the
// _reused figures: the first write to a page can cost more than the copy);
// also the whole substitution table in UTF-8 mode and one byte value in
// Bytes mode.
//
// The document is held as two pieces split in the middle, as an edited
// document is.
#include "bench.h"

#include "fixall.h"
#include "markingmode.h"
#include "utf8scan.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

namespace {

constexpr std::size_t Occurrences = 100000;

std::optional<std::vector<std::uint8_t>> ReadWholeFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(path), qPrintable(file.errorString()));
        return std::nullopt;
    }
    std::vector<std::uint8_t> bytes(std::size_t(file.size()));
    if (file.read(reinterpret_cast<char *>(bytes.data()), qint64(bytes.size())) != qint64(bytes.size())) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(path), qPrintable(file.errorString()));
        return std::nullopt;
    }
    return bytes;
}

TDocumentSpans Halves(const std::vector<std::uint8_t> &bytes)
{
    const std::size_t half = bytes.size() / 2;
    return {{{bytes.data(), half}, {bytes.data() + half, bytes.size() - half}}};
}

// The default marked set: everything but printable ASCII, LF and CR.
TUtf8Rules DefaultRules()
{
    TUtf8Rules rules;
    for (unsigned value = 0; value < 256; ++value)
        if (value < 0x20 ? value != '\n' && value != '\r' : value >= 0x7F)
            rules.MarkedAscii.Add(std::uint8_t(value));
    return rules;
}

// A byte value absent from the data, so that memchr reads all of it.
std::optional<std::uint8_t> AbsentByte(const std::vector<std::uint8_t> &bytes)
{
    std::vector<bool> present(256);
    for (const std::uint8_t b : bytes)
        present[b] = true;
    for (unsigned value = 0; value < 256; ++value)
        if (!present[value])
            return std::uint8_t(value);
    return std::nullopt;
}

template <class Work>
double MedianSeconds(int repeat, Work &&work)
{
    std::vector<double> times;
    for (int run = 0; run < repeat; ++run) {
        const double start = NowSeconds();
        work();
        times.push_back(NowSeconds() - start);
    }
    return Median(times);
}

// The same number of bytes of Cyrillic text: each ASCII letter becomes a
// two-byte Cyrillic letter, everything else stays; the end is cut at a
// character and filled with spaces.
std::vector<std::uint8_t> CyrillicFrom(const std::vector<std::uint8_t> &ascii)
{
    std::vector<std::uint8_t> text;
    text.reserve(ascii.size());
    for (std::size_t i = 0; text.size() + 2 <= ascii.size(); ++i) {
        const std::uint8_t c = ascii[i % ascii.size()];
        const bool letter = (c | 0x20) >= 'a' && (c | 0x20) <= 'z';
        if (letter) {
            const char32_t cyrillic = 0x430 + char32_t((c | 0x20) - 'a');  // а..щ
            text.push_back(std::uint8_t(0xC0 | (cyrillic >> 6)));
            text.push_back(std::uint8_t(0x80 | (cyrillic & 0x3F)));
        } else {
            text.push_back(c);
        }
    }
    text.resize(ascii.size(), ' ');
    return text;
}

// The same number of bytes of text in a language written with Latin-1
// letters: an "e" after "r" or "t" becomes "é", an "a" after "l" "à", an
// "o" after "c" "ô", and "ee" "éé" (as in "créée"); the end is cut at a
// character and filled with spaces.
std::vector<std::uint8_t> AccentedFrom(const std::vector<std::uint8_t> &ascii)
{
    std::vector<std::uint8_t> text;
    text.reserve(ascii.size() + 8);
    const auto accent = [](std::uint8_t before, std::uint8_t c) -> std::uint8_t {
        if (c == 'e' && (before == 'r' || before == 't' || before == 0xA9))
            return 0xA9;  // é
        if (c == 'a' && before == 'l')
            return 0xA0;  // à
        if (c == 'o' && before == 'c')
            return 0xB4;  // ô
        return 0;
    };
    std::uint8_t before = 0;
    for (std::size_t i = 0; text.size() + 2 <= ascii.size(); ++i) {
        const std::uint8_t c = ascii[i % ascii.size()];
        const std::uint8_t second = accent(before, c);
        if (second) {
            text.push_back(0xC3);
            text.push_back(second);
            before = second;
        } else {
            text.push_back(c);
            before = c;
        }
    }
    text.resize(ascii.size(), ' ');
    return text;
}

void AppendUtf8(std::vector<std::uint8_t> &text, char32_t c)
{
    if (c < 0x80) {
        text.push_back(std::uint8_t(c));
    } else if (c < 0x800) {
        text.push_back(std::uint8_t(0xC0 | (c >> 6)));
        text.push_back(std::uint8_t(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        text.push_back(std::uint8_t(0xE0 | (c >> 12)));
        text.push_back(std::uint8_t(0x80 | ((c >> 6) & 0x3F)));
        text.push_back(std::uint8_t(0x80 | (c & 0x3F)));
    } else {
        text.push_back(std::uint8_t(0xF0 | (c >> 18)));
        text.push_back(std::uint8_t(0x80 | ((c >> 12) & 0x3F)));
        text.push_back(std::uint8_t(0x80 | ((c >> 6) & 0x3F)));
        text.push_back(std::uint8_t(0x80 | (c & 0x3F)));
    }
}

// One word of the mixed text in the script chosen by the word's number,
// with as many letters as the ASCII word: Latin as it is, Cyrillic, Arabic
// (a ZERO WIDTH NON-JOINER inside every seventh word), Devanagari (a
// vowel sign after the first letter, and in every fifth word a conjunct
// written with VIRAMA and ZERO WIDTH JOINER), or emoji (a family joined
// with ZWJ, a heart with VARIATION SELECTOR-16, a thumb with a skin tone).
void AppendWord(std::vector<std::uint8_t> &text, const std::uint8_t *word, std::size_t length, std::size_t number)
{
    const auto letter = [&](std::size_t i) { return char32_t((word[i] | 0x20) - 'a'); };
    switch (number % 5) {
    case 0:
        text.insert(text.end(), word, word + length);
        break;
    case 1:
        for (std::size_t i = 0; i < length; ++i)
            AppendUtf8(text, 0x430 + letter(i));
        break;
    case 2:
        for (std::size_t i = 0; i < length; ++i) {
            AppendUtf8(text, 0x628 + letter(i) % 18);
            if (number % 7 == 2 && i == 0 && length > 1)
                AppendUtf8(text, 0x200C);
        }
        break;
    case 3:
        for (std::size_t i = 0; i < length; ++i) {
            AppendUtf8(text, 0x915 + letter(i));
            if (i == 0)
                AppendUtf8(text, 0x93F);
            if (number % 5 == 3 && number % 10 == 8 && i == 1 && length > 2) {
                AppendUtf8(text, 0x94D);
                AppendUtf8(text, 0x200D);
            }
        }
        break;
    default:
        for (std::size_t i = 0; i < length; i += 4) {
            switch ((number / 5 + i) % 3) {
            case 0:
                for (const char32_t c : {0x1F468, 0x200D, 0x1F469, 0x200D, 0x1F467})
                    AppendUtf8(text, c);
                break;
            case 1:
                AppendUtf8(text, 0x2764);
                AppendUtf8(text, 0xFE0F);
                break;
            default:
                AppendUtf8(text, 0x1F44D);
                AppendUtf8(text, 0x1F3FD);
                break;
            }
        }
        break;
    }
}

// The same number of bytes of mixed text: each ASCII word (a run of
// letters) becomes a word of the next script in turn, everything else
// stays; the end is cut at a character and filled with spaces.
std::vector<std::uint8_t> MultiscriptFrom(const std::vector<std::uint8_t> &ascii)
{
    std::vector<std::uint8_t> text;
    text.reserve(ascii.size() + 64);
    const auto isLetter = [](std::uint8_t c) { return (c | 0x20) >= 'a' && (c | 0x20) <= 'z'; };
    std::size_t words = 0;
    for (std::size_t i = 0; text.size() < ascii.size();) {
        const std::size_t at = i % ascii.size();
        if (!isLetter(ascii[at])) {
            text.push_back(ascii[at]);
            ++i;
            continue;
        }
        std::size_t end = at;
        while (end < ascii.size() && isLetter(ascii[end]))
            ++end;
        AppendWord(text, ascii.data() + at, end - at, words++);
        i += end - at;
    }
    // Back to the last character boundary that leaves the text no longer
    // than the file, and spaces after it.
    std::size_t cut = ascii.size();
    while (cut > 0 && cut < text.size() && (text[cut] & 0xC0) == 0x80)
        --cut;
    text.resize(cut);
    text.resize(ascii.size(), ' ');
    return text;
}

std::vector<std::uint8_t> RandomBytes(std::size_t size)
{
    std::vector<std::uint8_t> bytes(size);
    QRandomGenerator random(19);
    random.fillRange(reinterpret_cast<quint32 *>(bytes.data()), qsizetype(size / 4));
    return bytes;
}

bool WriteFile(const QString &path, const std::vector<std::uint8_t> &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly)
           && file.write(reinterpret_cast<const char *>(bytes.data()), qint64(bytes.size())) == qint64(bytes.size());
}

struct TSearchTimes {
    double Next = 0, Prev = 0;
};

// Next from the first byte and Prev from the end; both must find nothing.
std::optional<TSearchTimes> TimeSearches(const std::vector<std::uint8_t> &bytes, const TUtf8Marker &marker,
                                         int repeat, const char *what)
{
    const TDocumentSpans spans = Halves(bytes);
    std::ptrdiff_t next = -1, prev = -1;
    TSearchTimes times;
    times.Next = MedianSeconds(repeat, [&] { next = FindFirstMarkedUtf8(spans, 0, bytes.size(), marker); });
    times.Prev = MedianSeconds(repeat, [&] { prev = FindLastMarkedUtf8(spans, 0, bytes.size(), marker); });
    if (next >= 0 || prev >= 0) {
        std::fprintf(stderr, "the %s text has a marked character at %td\n", what, next >= 0 ? next : prev);
        return std::nullopt;
    }
    return times;
}

double TimeMemchr(const std::vector<std::uint8_t> &bytes, std::uint8_t absent, int repeat)
{
    return MedianSeconds(repeat, [&] {
        const void *volatile found = std::memchr(bytes.data(), absent, bytes.size());
        (void)found;
    });
}

// The file with a no-break space written over two bytes at Occurrences
// even distances.
std::vector<std::uint8_t> WithNoBreakSpaces(std::vector<std::uint8_t> bytes)
{
    const std::size_t step = bytes.size() / Occurrences;
    for (std::size_t i = 0; i < Occurrences; ++i) {
        bytes[i * step] = 0xC2;
        bytes[i * step + 1] = 0xA0;
    }
    return bytes;
}

double TimeMemcpyIntoFreshMemory(const std::vector<std::uint8_t> &bytes, int repeat)
{
    return MedianSeconds(repeat, [&] {
        TByteBuffer copy;
        copy.Append(bytes.data(), bytes.size());
    });
}

double TimeMemcpyIntoUsedMemory(const std::vector<std::uint8_t> &bytes, int repeat)
{
    TByteBuffer copy;
    copy.Append(bytes.data(), bytes.size());
    return MedianSeconds(repeat, [&] {
        copy.Clear();
        copy.Append(bytes.data(), bytes.size());
    });
}

} // namespace

int RunUtf8Bench(const TBenchOptions &options)
{
    const std::optional<std::vector<std::uint8_t>> ascii = ReadWholeFile(options.File);
    if (!ascii)
        return 1;
    const TUtf8Marker marker(DefaultRules());
    const std::optional<std::uint8_t> absent = AbsentByte(*ascii);
    if (!absent) {
        std::fprintf(stderr, "every byte value occurs in the file; memchr needs one that does not\n");
        return 1;
    }
    const std::optional<TSearchTimes> asciiTimes = TimeSearches(*ascii, marker, options.Repeat, "ASCII");
    if (!asciiTimes)
        return 1;
    const double memchr = TimeMemchr(*ascii, *absent, options.Repeat);
    PrintFigure("next_utf8_ascii_s", asciiTimes->Next, "s");
    PrintFigure("prev_utf8_ascii_s", asciiTimes->Prev, "s");
    PrintFigure("memchr_s", memchr, "s");
    PrintFigure("next_utf8_ascii_vs_memchr", memchr > 0 ? asciiTimes->Next / memchr : 0, "x");
    PrintFigure("prev_utf8_ascii_vs_memchr", memchr > 0 ? asciiTimes->Prev / memchr : 0, "x");

    const std::vector<std::uint8_t> cyrillic = CyrillicFrom(*ascii);
    const std::optional<TSearchTimes> cyrillicTimes = TimeSearches(cyrillic, marker, options.Repeat, "Cyrillic");
    if (!cyrillicTimes)
        return 1;
    PrintFigure("next_utf8_cyrillic_s", cyrillicTimes->Next, "s");
    PrintFigure("prev_utf8_cyrillic_s", cyrillicTimes->Prev, "s");

    const std::vector<std::uint8_t> latin = AccentedFrom(*ascii);
    const std::optional<TSearchTimes> latinTimes = TimeSearches(latin, marker, options.Repeat, "accented Latin");
    if (!latinTimes)
        return 1;
    PrintFigure("next_utf8_latin_s", latinTimes->Next, "s");
    PrintFigure("prev_utf8_latin_s", latinTimes->Prev, "s");

    QTemporaryDir dir(QFileInfo(options.File).absolutePath() + QStringLiteral("/sorvane-bench-XXXXXX"));
    if (!dir.isValid()) {
        std::fprintf(stderr, "cannot make a folder beside %s\n", qPrintable(options.File));
        return 1;
    }
    {
        const std::vector<std::uint8_t> multiscript = MultiscriptFrom(*ascii);
        const std::optional<TSearchTimes> multiscriptTimes =
            TimeSearches(multiscript, marker, options.Repeat, "multi-script");
        if (!multiscriptTimes)
            return 1;
        PrintFigure("next_utf8_multiscript_s", multiscriptTimes->Next, "s");
        PrintFigure("prev_utf8_multiscript_s", multiscriptTimes->Prev, "s");
        const QString file = dir.filePath(QStringLiteral("multiscript"));
        if (!WriteFile(file, multiscript))
            return 1;
        PrintFigure("check_multiscript_vs_read", CheckVsRead(options, file, {}, "multiscript"), "ratio");
        QFile::remove(file);
    }
    const std::vector<std::uint8_t> binary = RandomBytes(ascii->size());
    TMarkingMode mode;
    mode.SetEncoding(TEncoding::Utf8);
    mode.SetMarkedBytes(DefaultRules().MarkedAscii);
    const TDocumentSpans spans = Halves(binary);
    PrintFigure("count_binary_utf8_s", MedianSeconds(options.Repeat, [&] { mode.Rebuild(spans); }), "s");
    std::fprintf(stderr, "utf8: %llu marked units in the random bytes\n", (unsigned long long)mode.Total());
    const QString file = dir.filePath(QStringLiteral("binary"));
    if (!WriteFile(file, binary))
        return 1;
    PrintFigure("check_binary_utf8_vs_read", CheckVsRead(options, file, {QStringLiteral("--encoding=utf-8")}, "binary_utf8"),
                "ratio");
    return 0;
}

int RunFixAllBench(const TBenchOptions &options)
{
    std::optional<std::vector<std::uint8_t>> file = ReadWholeFile(options.File);
    if (!file)
        return 1;
    if (file->size() < 2 * Occurrences) {
        std::fprintf(stderr, "the file is too small for %zu occurrences\n", Occurrences);
        return 1;
    }
    const std::vector<std::uint8_t> bytes = WithNoBreakSpaces(std::move(*file));
    const TDocumentSpans spans = Halves(bytes);
    const TUtf8Marker marker(DefaultRules());
    const TUtf8Value noBreakSpace{TInvalidUtf8::None, 0xA0};
    std::size_t count = 0;
    const double fixAll = MedianSeconds(options.Repeat, [&] {
        count = FixAllUtf8Value(spans, marker, noBreakSpace, " ").Count;
    });
    const double memcpy = TimeMemcpyIntoFreshMemory(bytes, options.Repeat);
    TByteBuffer reused = FixAllUtf8Value(spans, marker, noBreakSpace, " ").Bytes;
    const double fixAllReused = MedianSeconds(options.Repeat, [&] {
        reused = FixAllUtf8Value(spans, marker, noBreakSpace, " ", {}, std::move(reused)).Bytes;
    });
    const double memcpyReused = TimeMemcpyIntoUsedMemory(bytes, options.Repeat);
    const double table = MedianSeconds(options.Repeat, [&] {
        reused = FixAllUtf8WithTable(spans, marker, DefaultSubstitutions(), {}, std::move(reused)).Bytes;
    });
    const double byteValue = MedianSeconds(options.Repeat, [&] {
        reused = FixAllByteValue(spans, 0xA0, " ", std::move(reused)).Bytes;
    });
    std::fprintf(stderr, "fixall: %zu no-break spaces replaced\n", count);
    PrintFigure("fixall_ms", fixAll * 1000, "ms");
    PrintFigure("memcpy_ms", memcpy * 1000, "ms");
    PrintFigure("fixall_vs_memcpy", memcpy > 0 ? fixAll / memcpy : 0, "x");
    PrintFigure("fixall_reused_ms", fixAllReused * 1000, "ms");
    PrintFigure("memcpy_reused_ms", memcpyReused * 1000, "ms");
    PrintFigure("fixall_reused_vs_memcpy_reused", memcpyReused > 0 ? fixAllReused / memcpyReused : 0, "x");
    PrintFigure("fixall_table_reused_ms", table * 1000, "ms");
    PrintFigure("fixall_bytes_reused_ms", byteValue * 1000, "ms");
    return 0;
}
