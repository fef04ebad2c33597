// The report as one SARIF 2.1.0 log, for code-scanning services: one run of
// the tool "sorvane" with one rule per class of finding and one result per
// finding. Results are written as they come; the tool and its rules follow
// them (JSON objects have no order), once every rule used is known.
//
// Each result's region has startLine and startColumn, with the run's
// columnKind "unicodeCodePoints": in UTF-8 mode a column counts
// characters; in Bytes mode every byte counts as one character (the file
// read as a single-byte encoding), so the column is the byte's column. Every
// region also has byteOffset and byteLength, exact in both modes. A finding
// whose substitution is known comes with a fix replacing its bytes.
#pragma once

#include "report.h"

#include <set>
#include <string>
#include <vector>

class TSarifReport : public TReport {
public:
    TSarifReport() = default;

    bool ListsFindings() const override { return true; }
    bool WantsReplacements() const override { return true; }
    void BeginFile(const std::string &file, TEncoding encoding) override;
    void Finding(const std::string &file, const TFinding &finding) override;
    void EndFile(const std::string &, const TFileSummary &summary) override;
    void FileError(const std::string &file, const std::string &reason) override;
    void Total(const TFileSummary &all, std::uint64_t files, std::uint64_t filesMarked,
               std::uint64_t filesFailed) override;

private:
    void Start();

    bool FStarted = false;
    bool FFirstResult = true;
    std::string FLocation; // the current file's artifactLocation
    std::set<std::string, std::less<>> FRules;
    std::vector<std::string> FNotifications; // files that could not be read
};

// A relative reference (or for an absolute name a file: URI) for the file's
// name: every byte but unreserved ones and "/" percent-encoded.
std::string FileUri(std::string_view file);
