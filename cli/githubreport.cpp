/*
 * Writes each finding and each unreadable file as one GitHub workflow command on standard output.
 * BeginFile escapes the file's display name once and keeps it in FFile for the Finding calls that
 * follow, so BeginFile has to come before a file's findings.
 */
#include "githubreport.h"

#include "findingrule.h"

namespace {

void PrintLine(const std::string &line)
{
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
}

} // namespace

std::string GithubEscape(std::string_view text, bool property)
{
    std::string escaped;
    for (const char c : text) {
        switch (c) {
        // "%" itself is escaped, so text that already holds "%0A" is not read back as a line end.
        case '%': escaped += "%25"; break;
        case '\r': escaped += "%0D"; break;
        case '\n': escaped += "%0A"; break;
        // Only property values escape ":" and ","; "a:b" becomes "a%3Ab" as a property but stays
        // "a:b" in the message.
        case ':': escaped += property ? "%3A" : ":"; break;
        case ',': escaped += property ? "%2C" : ","; break;
        default: escaped += c;
        }
    }
    return escaped;
}

void TGithubReport::BeginFile(const std::string &file, TEncoding)
{
    FFile = GithubEscape(DisplayName(file), true);
}

void TGithubReport::Finding(const std::string &, const TFinding &finding)
{
    PrintLine("::error file=" + FFile + ",line=" + std::to_string(finding.Line) + ",col="
              + std::to_string(finding.Column) + ",title=" + GithubEscape("sorvane: " + std::string(FindingRule(finding)), true)
              + "::" + GithubEscape(finding.Name + " (" + HexBytes(finding.Bytes) + ")", false));
}

void TGithubReport::FileError(const std::string &file, const std::string &reason)
{
    PrintLine("::error file=" + GithubEscape(DisplayName(file), true) + ",title=sorvane::"
              + GithubEscape("cannot read: " + reason, false));
}
