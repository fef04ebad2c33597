#include "report.h"

#include "jsonreport.h"
#include "options.h"
#include "textreport.h"

namespace {

// -q: the exit status says it all.
class TQuietReport : public TReport {
public:
    bool ListsFindings() const override { return false; }
    void BeginFile(const std::string &) override {}
    void Finding(const std::string &, const TFinding &) override {}
    void EndFile(const std::string &, const TFileSummary &) override {}
    void FileError(const std::string &, const std::string &) override {}
    void Total(const TFileSummary &, std::uint64_t, std::uint64_t, std::uint64_t) override {}
};

} // namespace

std::unique_ptr<TReport> CreateReport(TCliFormat format, bool quiet, TEncoding encoding, TRunKind kind)
{
    if (quiet)
        return std::make_unique<TQuietReport>();
    if (format == TCliFormat::Json)
        return std::make_unique<TJsonReport>(encoding, kind);
    return std::make_unique<TTextReport>(encoding, kind);
}

std::string HexBytes(std::string_view bytes)
{
    static const char Digits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(bytes.size() * 3);
    for (const char c : bytes) {
        if (!text.empty())
            text += ' ';
        text += Digits[std::uint8_t(c) >> 4];
        text += Digits[std::uint8_t(c) & 15];
    }
    return text;
}

std::string DisplayName(const std::string &file)
{
    return file == StandardInputName ? "<stdin>" : file;
}
