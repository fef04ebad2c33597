#include "bidipairing.h"

#include "byteclassscan.h"
#include "utf8context.h"
#include "utf8decoder.h"

#include <algorithm>

#include <unicode/uchar.h>

namespace {

constexpr char32_t Pdf = 0x202C, Pdi = 0x2069;
constexpr int MaxDepth = 125;

bool IsIsolateOpener(char32_t c)
{
    return c >= 0x2066 && c <= 0x2068;
}

bool IsEmbeddingOpener(char32_t c)
{
    return c >= 0x202A && c <= 0x202E && c != Pdf;
}

bool EndsParagraph(char32_t c)
{
    return u_charDirection(UChar32(c)) == U_BLOCK_SEPARATOR;
}

// The first bytes of the bidi controls and of the paragraph separators
// (LF, CR, U+001C..U+001E, NEL as C2 85, U+2029): the scans decode only
// at these.
constexpr TByteSet LookAt = [] {
    TByteSet set = TByteSet::Of(0x0A);
    set.Add(0x0D);
    set.Add(0x1C);
    set.Add(0x1D);
    set.Add(0x1E);
    set.Add(0xC2);
    set.Add(0xE2);
    return set;
}();

// Whether an isolate opened before pos on its line is still open at pos.
bool InsideIsolate(const TDocumentSpans &spans, std::size_t pos)
{
    const std::size_t low = pos > Utf8ContextReach ? pos - Utf8ContextReach : 0;
    int closed = 0;
    while (pos > low) {
        const std::ptrdiff_t at = FindLastInByteClass(spans, low, pos, LookAt);
        if (at < 0)
            return false;
        const TUtf8Char c = Utf8CharAt(spans, std::size_t(at));
        pos = std::size_t(at);
        if (!c.Ok)
            continue;
        if (EndsParagraph(c.C))
            return false;
        if (c.C == Pdi)
            ++closed;
        else if (IsIsolateOpener(c.C) && closed-- == 0)
            return true;
    }
    return false;
}

} // namespace

bool IsBidiOpener(char32_t codePoint)
{
    return IsIsolateOpener(codePoint) || IsEmbeddingOpener(codePoint);
}

bool BidiOpenerClosedOnLine(const TDocumentSpans &spans, std::size_t start, std::size_t length, char32_t codePoint)
{
    const bool isolate = IsIsolateOpener(codePoint);
    const std::size_t high = std::min(TotalSize(spans), start + length + Utf8ContextReach);
    // Isolates and embeddings opened after the control and still open.
    int isolates = 0, embeddings = 0;
    for (std::size_t pos = start + length; pos < high;) {
        const std::ptrdiff_t at = FindFirstInByteClass(spans, pos, high, LookAt);
        if (at < 0)
            return false;
        const TUtf8Char c = Utf8CharAt(spans, std::size_t(at));
        pos = c.Ok ? c.End : std::size_t(at) + 1;
        if (!c.Ok)
            continue;
        if (EndsParagraph(c.C))
            return false;
        if (IsIsolateOpener(c.C)) {
            if (++isolates > MaxDepth)
                return false;
        } else if (c.C == Pdi) {
            if (isolates > 0) {
                --isolates;
                continue;
            }
            // Closes the isolate the control lies in, and the control with
            // it; an isolate closes only on its own PDI.
            if (isolate)
                return true;
            return InsideIsolate(spans, start);
        } else if (isolate || isolates > 0) {
            continue;
        } else if (IsEmbeddingOpener(c.C)) {
            if (++embeddings > MaxDepth)
                return false;
        } else if (c.C == Pdf) {
            if (embeddings-- == 0)
                return true;
        }
    }
    return false;
}
