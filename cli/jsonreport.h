// The report as JSON: one object per file, on one line each, with the
// file's findings and counts, for tools to read.
//
// {"file":"notes.txt","encoding":"utf-8","findings":[{"line":12,"column":7,
//  "offset":499,"name":"U+00A0 NO-BREAK SPACE","bytes":"C2 A0"}],"marked":1,
//  "listed":1}
// --fix adds "replacement" to the findings that have one, and "replaced"
// and "left" (and "dryRun") to the counts; a file that cannot be read gives
// {"file":...,"error":...}.
#pragma once

#include "report.h"

class TJsonReport : public TReport {
public:
    explicit TJsonReport(TRunKind kind) : FKind(kind) {}

    bool ListsFindings() const override { return true; }
    void BeginFile(const std::string &file, TEncoding encoding) override;
    void Finding(const std::string &file, const TFinding &finding) override;
    void EndFile(const std::string &file, const TFileSummary &summary) override;
    void FileError(const std::string &file, const std::string &reason) override;
    // Each object stands for itself: there is no total object.
    void Total(const TFileSummary &, std::uint64_t, std::uint64_t, std::uint64_t) override {}

private:
    TRunKind FKind;
    bool FFirstFinding = true;
};

// A JSON string literal for the bytes: quotes, backslashes and control
// characters escaped, anything that is not UTF-8 replaced by U+FFFD.
std::string JsonString(std::string_view bytes);
