/*
 * Picks the report for the command line's format and holds the helpers the reports share for
 * showing bytes, file names and encoding guesses.
 */
#include "report.h"

#include "githubreport.h"
#include "jsonreport.h"
#include "options.h"
#include "sarifreport.h"
#include "textreport.h"

#include <algorithm>

namespace {

// -q: the exit status says it all.
class TQuietReport : public TReport {
public:
    bool ListsFindings() const override { return false; }
    void BeginFile(const std::string &, TEncoding) override {}
    void Finding(const std::string &, const TFinding &) override {}
    void EndFile(const std::string &, const TFileSummary &) override {}
    void FileError(const std::string &, const std::string &) override {}
    void Total(const TFileSummary &, std::uint64_t, std::uint64_t, std::uint64_t) override {}
};

} // namespace

std::unique_ptr<TReport> CreateReport(TCliFormat format, bool quiet, TRunKind kind)
{
    // -q wins over any format.
    if (quiet)
        return std::make_unique<TQuietReport>();
    if (format == TCliFormat::Json)
        return std::make_unique<TJsonReport>(kind);
    if (format == TCliFormat::Sarif)
        return std::make_unique<TSarifReport>();
    if (format == TCliFormat::Github)
        return std::make_unique<TGithubReport>();
    return std::make_unique<TTextReport>(kind);
}

void AppendHexBytes(std::string &text, std::string_view bytes)
{
    static const char Digits[] = "0123456789ABCDEF";
    // A single byte 0x1B gives "1B"; a space goes between pairs, none at either end.
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i > 0)
            text += ' ';
        text += Digits[std::uint8_t(bytes[i]) >> 4];
        text += Digits[std::uint8_t(bytes[i]) & 15];
    }
}

std::string HexBytes(std::string_view bytes)
{
    std::string text;
    AppendHexBytes(text, bytes);
    return text;
}

std::string_view DisplayName(const std::string &file)
{
    // Standard input's name is shown as "<stdin>"; every other name is shown as given, with no
    // copy made.
    return file == StandardInputName ? std::string_view("<stdin>") : std::string_view(file);
}

std::string QuotedName(const std::string &file)
{
    const std::string_view name = DisplayName(file);
    // Bytes below 0x20 and DEL count as control; bytes of 0x80 and above are kept as they are.
    const auto control = [](char c) { return std::uint8_t(c) < 0x20 || std::uint8_t(c) == 0x7F; };
    // A name with no control characters is kept as it is, quotes and backslashes included; only a
    // name that needs $'...' has them escaped.
    if (std::none_of(name.begin(), name.end(), control))
        return std::string(name);
    static const char Digits[] = "0123456789ABCDEF";
    std::string quoted = "$'";
    for (const char c : name) {
        switch (c) {
        case '\n': quoted += "\\n"; break;
        case '\t': quoted += "\\t"; break;
        case '\r': quoted += "\\r"; break;
        case '\\': quoted += "\\\\"; break;
        case '\'': quoted += "\\'"; break;
        default:
            // "a", a line feed, then "b" becomes $'a\nb'; an ESC byte becomes \x1B.
            if (control(c)) {
                quoted += "\\x";
                quoted += Digits[std::uint8_t(c) >> 4];
                quoted += Digits[std::uint8_t(c) & 15];
            } else {
                quoted += c;
            }
        }
    }
    return quoted + '\'';
}

std::string DetectedText(const TEncodingGuess &guess)
{
    const std::string name = DisplayEncodingName(guess.Name);
    const std::string confidence = std::to_string(guess.Confidence) + "%";
    // A guess that is not Sure only says "might be" and offers no --convert-from.
    if (!guess.Sure())
        return "might be " + name + " (confidence " + confidence + ", too little to be sure)";
    return "looks like " + name + " (confidence " + confidence + "); --fix --convert-from=" + guess.Name
           + " converts it to UTF-8";
}
