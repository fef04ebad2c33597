// The report as GitHub Actions workflow commands: one annotation line per
// finding, "::error file=FILE,line=LINE,col=COLUMN,title=TITLE::MESSAGE",
// which a workflow step's log turns into annotations on the changed files.
// COLUMN counts characters in UTF-8 mode and bytes in Bytes mode. Values
// are escaped by GitHub's rules: in the message % CR LF, in the properties
// also ":" and ",".
#pragma once

#include "report.h"

class TGithubReport : public TReport {
public:
    bool ListsFindings() const override { return true; }
    void BeginFile(const std::string &file, TEncoding) override;
    void Finding(const std::string &file, const TFinding &finding) override;
    void EndFile(const std::string &, const TFileSummary &) override {}
    void FileError(const std::string &file, const std::string &reason) override;
    void Total(const TFileSummary &, std::uint64_t, std::uint64_t, std::uint64_t) override {}

private:
    std::string FFile; // the current file, escaped as a property
};

// GitHub's escapes of workflow command data (property: also ':' and ',').
std::string GithubEscape(std::string_view text, bool property);
