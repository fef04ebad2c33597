#include "documentfindings.h"

#include "findingwalk.h"
#include "markscanner.h"

#include <algorithm>

namespace {

// The bytes judged between two looks at Cancelled: small enough that a
// newer version waits little for an older one to stop.
constexpr std::size_t PieceSize = std::size_t(1) << 20;

// Keeps what the walk lists.
class TCollector final : public TReport {
public:
    explicit TCollector(std::vector<TFinding> &findings) : FFindings(findings) {}
    bool ListsFindings() const override { return true; }
    void BeginFile(const std::string &, TEncoding) override {}
    void Finding(const std::string &, const TFinding &finding) override { FFindings.push_back(finding); }
    void EndFile(const std::string &, const TFileSummary &) override {}
    void FileError(const std::string &, const std::string &) override {}
    void Total(const TFileSummary &, std::uint64_t, std::uint64_t, std::uint64_t) override {}

private:
    std::vector<TFinding> &FFindings;
};

} // namespace

TDocumentFindings FindInDocument(std::string_view text, const TMarkScanner &scanner, const TFindingSearch &search)
{
    TDocumentFindings found;
    TCollector collector(found.Listed);
    static const std::string name;
    TFindingWalk walk(name, scanner, TListing{collector, search.Max, nullptr}, search.WithSubstitutions);
    const auto *data = reinterpret_cast<const std::uint8_t *>(text.data());
    const std::size_t to = std::min(search.To, text.size());
    // The whole text is each piece's data, so that the rules see the same
    // neighbours at a piece's edges as anywhere else.
    std::size_t begin = std::min(search.From, to);
    while (begin < to) {
        if (search.Cancelled && search.Cancelled()) {
            found.Cancelled = true;
            return found;
        }
        TBlock block{data, text.size(), begin, to, 0};
        if (to - begin > PieceSize) {
            const std::size_t cut = scanner.OwnEnd(data, begin + PieceSize, begin);
            block.Cut = cut > begin ? cut : to;
        }
        walk.Block(block);
        begin = block.Cut;
    }
    found.Total = walk.Summary().Marked;
    return found;
}
