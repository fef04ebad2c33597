#include "lineendcheck.h"

#include "markscanner.h"

#include <cstring>

namespace {

const std::string Removed;
const std::string Lf = "\n";
const std::string CrLf = "\r\n";
const std::string Cr = "\r";

// The next CR or LF in [from, end); end when none.
std::size_t NextLineEndByte(const std::uint8_t *data, std::size_t from, std::size_t end)
{
    const void *cr = std::memchr(data + from, '\r', end - from);
    const void *lf = std::memchr(data + from, '\n', end - from);
    const std::size_t atCr = cr ? std::size_t(static_cast<const std::uint8_t *>(cr) - data) : end;
    const std::size_t atLf = lf ? std::size_t(static_cast<const std::uint8_t *>(lf) - data) : end;
    return std::min(atCr, atLf);
}

} // namespace

void FindForeignLineEnds(const TBlock &block, TLineEndStyle style, std::vector<TLineEndFinding> &found)
{
    found.clear();
    if (style != TLineEndStyle::Lf && style != TLineEndStyle::CrLf && style != TLineEndStyle::Cr)
        return;
    const std::uint8_t *data = block.Data;
    const char *kind = style == TLineEndStyle::Lf ? "an LF file" : style == TLineEndStyle::CrLf ? "a CRLF file" : "a CR file";
    for (std::size_t at = NextLineEndByte(data, block.Begin, block.Cut); at < block.Cut;
         at = NextLineEndByte(data, at + 1, block.Cut)) {
        // A CRLF is judged at its CR in an LF file (which removes the CR),
        // at its LF in a CR file (which removes the LF), and is right in a
        // CRLF file; a lone CR or LF is made the file's kind.
        const bool crOfPair = data[at] == '\r' && at + 1 < block.Size && data[at + 1] == '\n';
        const bool lfOfPair = data[at] == '\n' && at > 0 && data[at - 1] == '\r';
        TLineEndFinding finding;
        finding.Start = at;
        finding.ShownStart = at;
        const char *what;
        if (crOfPair || lfOfPair) {
            if (style != (crOfPair ? TLineEndStyle::Lf : TLineEndStyle::Cr))
                continue;
            what = "CRLF";
            finding.ShownStart = crOfPair ? at : at - 1;
            finding.ShownLength = 2;
            finding.Replacement = &Removed;
            finding.ShownReplacement = crOfPair ? &Lf : &Cr;
        } else {
            const bool cr = data[at] == '\r';
            if (style == (cr ? TLineEndStyle::Cr : TLineEndStyle::Lf))
                continue;
            what = cr ? "CR" : "LF";
            finding.Replacement = style == TLineEndStyle::Lf ? &Lf : style == TLineEndStyle::CrLf ? &CrLf : &Cr;
            finding.ShownReplacement = finding.Replacement;
        }
        finding.Name = std::string(what) + " line end in " + kind;
        found.push_back(std::move(finding));
    }
}
