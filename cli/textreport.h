// The report as text: one line per finding in the compiler diagnostic form
// FILE:LINE:COLUMN: offset 0xOFFSET: NAME (BYTES), a summary line per file
// and a total. A name holding control characters is quoted (QuotedName), so
// that it cannot make up lines of its own.
#pragma once

#include "report.h"

class TTextReport : public TReport {
public:
    explicit TTextReport(TRunKind kind) : FKind(kind) {}

    bool ListsFindings() const override { return true; }
    void BeginFile(const std::string &file, TEncoding encoding) override;
    void Finding(const std::string &file, const TFinding &finding) override;
    void EndFile(const std::string &file, const TFileSummary &summary) override;
    // The message on standard error says it all.
    void FileError(const std::string &, const std::string &) override {}
    void Total(const TFileSummary &all, std::uint64_t files, std::uint64_t filesMarked,
               std::uint64_t filesFailed) override;

private:
    // "3 marked bytes", "1 marked character", "no marked bytes"; the total
    // of files read in both modes counts "units".
    std::string Marked(std::uint64_t count, const char *unit) const;
    std::string Counts(const TFileSummary &summary, const char *unit) const;

    const char *FUnit = "byte";     // of the current file
    const char *FTotalUnit = nullptr; // of all files so far
    TRunKind FKind;
    std::string FName; // the file's name as shown, for its findings
    std::string FLine; // reused for every finding
};
