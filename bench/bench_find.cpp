// sorvane-bench find FILE: the window's Find over the document's pieces for
// a 16-byte pattern that the file does not hold, against memmem over the
// same memory; also the search that ignores case.
#include "bench.h"

#include "bytefinder.h"
#include "hexeditor.h"

#include <cstdio>
#include <string.h> // memmem

namespace {

// memmem over each piece: the least any search of this memory can take.
bool MemmemSpans(const TDocumentSpans &spans, const std::string &pattern)
{
    bool found = false;
    for (const TByteSpan &span : spans)
        if (span.Size && memmem(span.Data, span.Size, pattern.data(), pattern.size()))
            found = true;
    return found;
}

} // namespace

int RunFindBench(const TBenchOptions &options)
{
    THexEditor editor;
    try {
        editor.LoadFromFile(options.File);
    } catch (const std::exception &error) {
        std::fprintf(stderr, "cannot load %s: %s\n", qPrintable(options.File), error.what());
        return 1;
    }
    // A mapped document first gets memory of its own, as it has once loaded.
    if (!WaitUntilFileUnmapped(options.File, 300)) {
        std::fprintf(stderr, "the document kept its file mapped\n");
        return 1;
    }
    const TDocumentSpans spans = editor.DataSpans();
    const std::string absent("\x01sorvane~absent\x02", 16);
    if (MemmemSpans(spans, absent) || FindForward(spans, 0, {absent, false}).Pos >= 0) {
        std::fprintf(stderr, "the file holds the pattern\n");
        return 1;
    }
    std::vector<double> find, nocase, baseline;
    for (int i = 0; i <= options.Repeat; ++i) {
        double start = NowSeconds();
        const bool none = FindForward(spans, 0, {absent, false}).Pos < 0;
        const double findSeconds = NowSeconds() - start;
        start = NowSeconds();
        const bool memmemNone = !MemmemSpans(spans, absent);
        const double memmemSeconds = NowSeconds() - start;
        start = NowSeconds();
        const bool nocaseNone = FindForward(spans, 0, {absent, true}).Pos < 0;
        const double nocaseSeconds = NowSeconds() - start;
        if (!none || !memmemNone || !nocaseNone)
            return 1;
        if (i == 0)
            continue; // the first round brings the pages in
        find.push_back(findSeconds);
        baseline.push_back(memmemSeconds);
        nocase.push_back(nocaseSeconds);
    }
    const double gib = double(TotalSize(spans)) / double(1u << 30);
    PrintFigure("document_gib", gib, "GiB");
    PrintFigure("find_seconds", Median(find), "s");
    PrintFigure("memmem_seconds", Median(baseline), "s");
    PrintFigure("find_vs_memmem", Median(find) / Median(baseline), "ratio");
    PrintFigure("find_nocase_seconds", Median(nocase), "s");
    return 0;
}
