#include "encodingguess.h"

#include "byteclassscan.h"
#include "byteset.h"
#include "utf8scan.h"

#include <unicode/ucsdet.h>

#include <algorithm>
#include <array>
#include <memory>
#include <string_view>

namespace {

constexpr std::size_t kSample = std::size_t(64) << 10;
// ASCII before the first other byte that goes into the sample: the words
// around the first letters outside ASCII tell their language.
constexpr std::size_t kLeadIn = std::size_t(4) << 10;

// The encodings a guess may name: those people meet in text files and that
// ICU's detector knows. UTF-8 is left out: a document guessed at is not
// UTF-8.
constexpr std::array<std::string_view, 18> kOffered = {
    "windows-1250", "windows-1251", "windows-1252", "windows-1253", "windows-1254", "windows-1255",
    "windows-1256", "ISO-8859-1",   "ISO-8859-2",   "ISO-8859-5",   "ISO-8859-7",   "KOI8-R",
    "UTF-16LE",     "UTF-16BE",     "Shift_JIS",    "GB18030",      "EUC-KR",       "Big5"};

constexpr int kLeastConfidence = 20;

struct TDetectorClose {
    void operator()(UCharsetDetector *detector) const { ucsdet_close(detector); }
};

// Bytes outside ASCII, and NUL, which UTF-16 text is full of.
constexpr TByteSet NotAscii()
{
    TByteSet set = TByteSet::Range(0x80, 0xFF);
    set.Add(0);
    return set;
}

// The sample around the first byte outside ASCII (or NUL), which is at
// first; none when there is no such byte.
std::string Sample(const TDocumentSpans &spans, std::size_t first)
{
    const std::size_t size = TotalSize(spans);
    const std::size_t from = first - std::min(first, kLeadIn);
    const std::size_t end = std::min(size, from + kSample);
    std::string sample;
    sample.reserve(end - from);
    for (const TByteSpan &span : spans) {
        const std::size_t spanStart = &span == &spans[0] ? 0 : spans[0].Size;
        const std::size_t a = std::clamp(from, spanStart, spanStart + span.Size);
        const std::size_t b = std::clamp(end, spanStart, spanStart + span.Size);
        sample.append(reinterpret_cast<const char *>(span.Data) + (a - spanStart), b - a);
    }
    return sample;
}

} // namespace

TEncodingGuess GuessEncoding(const TDocumentSpans &spans)
{
    if (LooksLikeUtf8(spans, kSample))
        return {};
    // ASCII text has no other encoding to tell: nothing is copied for it.
    const std::ptrdiff_t first = FindFirstInByteClass(spans, 0, TotalSize(spans), NotAscii());
    if (first < 0)
        return {};
    const std::string sample = Sample(spans, std::size_t(first));
    UErrorCode error = U_ZERO_ERROR;
    const std::unique_ptr<UCharsetDetector, TDetectorClose> detector(ucsdet_open(&error));
    ucsdet_setText(detector.get(), sample.data(), std::int32_t(sample.size()), &error);
    std::int32_t count = 0;
    const UCharsetMatch **matches = ucsdet_detectAll(detector.get(), &count, &error);
    if (U_FAILURE(error))
        return {};
    // The matches come best first.
    for (std::int32_t i = 0; i < count; ++i) {
        const char *name = ucsdet_getName(matches[i], &error);
        const int confidence = ucsdet_getConfidence(matches[i], &error);
        if (U_FAILURE(error))
            return {};
        // Below this, ICU's answers are what it gives any text; UTF-16
        // needs a byte order mark or its many NULs to be told at all.
        const int least = std::string_view(name).substr(0, 6) == "UTF-16" ? 50 : kLeastConfidence;
        if (confidence < least)
            continue;
        if (std::find(kOffered.begin(), kOffered.end(), std::string_view(name)) != kOffered.end())
            return {name, confidence};
    }
    return {};
}

std::string DisplayEncodingName(const std::string &name)
{
    if (name.rfind("windows-", 0) == 0)
        return "Windows-" + name.substr(8);
    if (name == "macintosh")
        return "MacRoman";
    return name;
}
