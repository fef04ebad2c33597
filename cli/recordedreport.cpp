/*
 * Records one file's report calls as events, copying what they point at, and keeps a rough count
 * of their memory. Once past the limit, Grown waits for the file's turn, replays what it holds to
 * the target and then passes every later call straight through. Otherwise Replay does the same
 * when the file's turn comes.
 */
#include "recordedreport.h"

void TRecordedReport::Grown(std::size_t bytes)
{
    // An event is counted as its strings' bytes plus one element of the vector.
    FSize += bytes + sizeof(FEvents[0]);
    if (FSize <= FLimit)
        return;
    FWaitForTurn();
    // The event that crossed the limit is already recorded, so it is replayed with the rest.
    Replay();
    FDirect = true;
}

void TRecordedReport::BeginFile(const std::string &file, TEncoding encoding)
{
    if (FDirect)
        return FTarget.BeginFile(file, encoding);
    FEvents.emplace_back(TBegin{file, encoding});
    Grown(file.size());
}

void TRecordedReport::Finding(const std::string &file, const TFinding &finding)
{
    if (FDirect)
        return FTarget.Finding(file, finding);
    // The recording keeps its own copy of the bytes and the replacement that the finding only
    // points at.
    TRecordedFinding recorded{file, finding, std::string(finding.Bytes), std::nullopt};
    if (finding.Replacement)
        recorded.Replacement = *finding.Replacement;
    const std::size_t bytes = file.size() + finding.Name.size() + finding.Left.size() + finding.Bytes.size()
                              + (finding.Replacement ? finding.Replacement->size() : 0);
    FEvents.emplace_back(std::move(recorded));
    Grown(bytes);
}

void TRecordedReport::EndFile(const std::string &file, const TFileSummary &summary)
{
    if (FDirect)
        return FTarget.EndFile(file, summary);
    FEvents.emplace_back(TEnd{file, summary});
    Grown(file.size());
}

void TRecordedReport::FileError(const std::string &file, const std::string &reason)
{
    if (FDirect)
        return FTarget.FileError(file, reason);
    FEvents.emplace_back(TError{file, reason});
    Grown(file.size() + reason.size());
}

void TRecordedReport::Replay()
{
    for (const auto &event : FEvents) {
        if (const auto *begin = std::get_if<TBegin>(&event)) {
            FTarget.BeginFile(begin->File, begin->Encoding);
        } else if (const auto *recorded = std::get_if<TRecordedFinding>(&event)) {
            // The finding's views point at the recording's own copies, which
            // moved with it.
            TFinding finding = recorded->Finding;
            finding.Bytes = recorded->Bytes;
            finding.Replacement = recorded->Replacement ? &*recorded->Replacement : nullptr;
            FTarget.Finding(recorded->File, finding);
        } else if (const auto *end = std::get_if<TEnd>(&event)) {
            FTarget.EndFile(end->File, end->Summary);
        } else if (const auto *error = std::get_if<TError>(&event)) {
            FTarget.FileError(error->File, error->Reason);
        }
    }
    // Cleared so that a later Replay hands on nothing twice and the count starts again.
    FEvents.clear();
    FSize = 0;
}
