// A report that keeps what a file's check hands it, to be handed on to the
// real report later: files checked on several threads are printed one
// after the other, in their order, whatever order they finish in. A file
// with more findings than a recording should hold waits instead until the
// files before it are printed, hands on what it holds and prints the rest
// as it comes, so that memory stays bounded whatever the files hold.
#pragma once

#include "report.h"

#include <functional>
#include <optional>
#include <variant>
#include <vector>

class TRecordedReport : public TReport {
public:
    // target: the report that the recording is replayed into, which
    // decides what is worth keeping; waitForTurn returns once the files
    // before this one are printed.
    TRecordedReport(TReport &target, std::function<void()> waitForTurn, std::size_t limit = std::size_t(1) << 20)
        : FTarget(target), FWaitForTurn(std::move(waitForTurn)), FLimit(limit),
          FListsFindings(target.ListsFindings()), FWantsReplacements(target.WantsReplacements())
    {
    }

    bool ListsFindings() const override { return FListsFindings; }
    bool WantsReplacements() const override { return FWantsReplacements; }
    void BeginFile(const std::string &file, TEncoding encoding) override;
    void Finding(const std::string &file, const TFinding &finding) override;
    void EndFile(const std::string &file, const TFileSummary &summary) override;
    void FileError(const std::string &file, const std::string &reason) override;
    void Total(const TFileSummary &, std::uint64_t, std::uint64_t, std::uint64_t) override {}

    // Hands everything recorded to the target, in the order it came.
    void Replay();

private:
    // Past the limit: waits for the file's turn and prints from then on.
    void Grown(std::size_t bytes);

    struct TBegin {
        std::string File;
        TEncoding Encoding;
    };
    struct TRecordedFinding {
        std::string File;
        TFinding Finding; // its Bytes and Replacement point into the two below
        std::string Bytes;
        std::optional<std::string> Replacement;
    };
    struct TEnd {
        std::string File;
        TFileSummary Summary;
    };
    struct TError {
        std::string File;
        std::string Reason;
    };

    TReport &FTarget;
    std::function<void()> FWaitForTurn;
    std::size_t FLimit;
    std::size_t FSize = 0;  // about how much memory the events take
    bool FDirect = false;   // printing as it comes
    bool FListsFindings;
    bool FWantsReplacements;
    std::vector<std::variant<TBegin, TRecordedFinding, TEnd, TError>> FEvents;
};
