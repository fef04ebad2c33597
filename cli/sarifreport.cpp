/*
 * Writes the SARIF log to standard output piece by piece. Start prints its head once, each finding
 * prints one result as it comes, and Total closes the results and appends the rules seen and the
 * notifications of files that failed. BeginFile keeps the file's artifact location for its
 * findings, so findings must follow their file's BeginFile.
 */
#include "sarifreport.h"

#include "findingrule.h"
#include "jsonreport.h"
#include "options.h"

namespace {

void Print(const std::string &text)
{
    std::fwrite(text.data(), 1, text.size(), stdout);
}

std::string Number(std::uint64_t value)
{
    return std::to_string(value);
}

std::string ArtifactLocation(const std::string &file)
{
    // Standard input has no URI, so it gets a description instead.
    if (file == StandardInputName)
        return "{\"description\":{\"text\":\"standard input\"}}";
    return "{\"uri\":" + JsonString(FileUri(file)) + "}";
}

} // namespace

std::string FileUri(std::string_view file)
{
    static const char Digits[] = "0123456789ABCDEF";
    std::string uri = !file.empty() && file[0] == '/' ? "file://" : "";
    for (const char c : file) {
        const auto value = std::uint8_t(c);
        // Each byte of 0x80 and above is encoded by itself, so a UTF-8 "é" gives "%C3%A9".
        const bool unreserved = (value >= 'A' && value <= 'Z') || (value >= 'a' && value <= 'z')
                                || (value >= '0' && value <= '9') || c == '-' || c == '.' || c == '_' || c == '~'
                                || c == '/';
        if (unreserved) {
            uri += c;
        } else {
            uri += '%';
            uri += Digits[value >> 4];
            uri += Digits[value & 15];
        }
    }
    return uri;
}

void TSarifReport::Start()
{
    // Called from BeginFile, FileError and Total, so the head is printed exactly once even when no
    // file begins.
    if (FStarted)
        return;
    FStarted = true;
    Print("{\"$schema\":\"https://json.schemastore.org/sarif-2.1.0.json\",\"version\":\"2.1.0\",\"runs\":[{"
          "\"columnKind\":\"unicodeCodePoints\",\"results\":[");
}

void TSarifReport::BeginFile(const std::string &file, TEncoding)
{
    Start();
    FLocation = ArtifactLocation(file);
}

void TSarifReport::Finding(const std::string &, const TFinding &finding)
{
    const std::string_view rule = FindingRule(finding);
    // Looked up by view first, so a string is built only for a rule not seen before; the set keeps
    // the rules sorted for Total.
    if (FRules.find(rule) == FRules.end())
        FRules.emplace(rule);
    const std::string region = "{\"startLine\":" + Number(finding.Line) + ",\"startColumn\":" + Number(finding.Column)
                               + ",\"byteOffset\":" + Number(finding.Offset)
                               + ",\"byteLength\":" + Number(finding.Bytes.size()) + "}";
    // Every result after the first gets a leading comma, so results from different files join into
    // one array.
    std::string result = FFirstResult ? "{" : ",{";
    FFirstResult = false;
    result += "\"ruleId\":" + JsonString(rule) + ",\"level\":\"error\",\"message\":{\"text\":"
              + JsonString(finding.Name + " (" + HexBytes(finding.Bytes) + ")") + "},\"locations\":[{"
              + "\"physicalLocation\":{\"artifactLocation\":" + FLocation + ",\"region\":" + region + "}}]";
    if (finding.Replacement) {
        const std::string &to = *finding.Replacement;
        // An empty replacement is a deletion: the fix deletes the finding's byteLength bytes at
        // its byteOffset and inserts nothing.
        const std::string what = to.empty() ? "Remove it" : "Replace it by \"" + to + "\"";
        result += ",\"fixes\":[{\"description\":{\"text\":" + JsonString(what) + "},\"artifactChanges\":[{"
                  + "\"artifactLocation\":" + FLocation + ",\"replacements\":[{\"deletedRegion\":{\"byteOffset\":"
                  + Number(finding.Offset) + ",\"byteLength\":" + Number(finding.Bytes.size())
                  + "},\"insertedContent\":{\"text\":" + JsonString(to) + "}}]}]}]";
    }
    Print(result + '}');
}

void TSarifReport::EndFile(const std::string &file, const TFileSummary &summary)
{
    // Only a file whose read failed leaves a trace here; its findings are already printed.
    if (!summary.Error.empty())
        FNotifications.push_back(std::string(DisplayName(file)) + ": " + summary.Error);
}

void TSarifReport::FileError(const std::string &file, const std::string &reason)
{
    Start();
    FNotifications.push_back(std::string(DisplayName(file)) + ": " + reason);
}

void TSarifReport::Total(const TFileSummary &, std::uint64_t, std::uint64_t, std::uint64_t filesFailed)
{
    Start();
    std::string tail = "],\"tool\":{\"driver\":{\"name\":\"sorvane\",\"version\":\"" SORVANE_VERSION "\",\"rules\":[";
    bool first = true;
    for (const std::string &rule : FRules) {
        tail += first ? "{" : ",{";
        first = false;
        tail += "\"id\":" + JsonString(rule) + ",\"shortDescription\":{\"text\":" + JsonString(RuleDescription(rule))
                + "},\"defaultConfiguration\":{\"level\":\"error\"}}";
    }
    tail += "]}},\"invocations\":[{\"executionSuccessful\":";
    // Any failed file marks the run as not successful.
    tail += filesFailed == 0 ? "true" : "false";
    tail += ",\"toolExecutionNotifications\":[";
    first = true;
    for (const std::string &text : FNotifications) {
        tail += (first ? "{" : ",{") + std::string("\"level\":\"error\",\"message\":{\"text\":") + JsonString(text)
                + "}}";
        first = false;
    }
    // The closing brackets end the notifications, the invocation, the run and the log.
    Print(tail + "]}]}]}\n");
}
