// Judging documents off the thread that reads the client, so that a new
// version is read while an older one is still judged. Each open document
// has a generation, raised by every change and by closing it; a job knows
// the generation it was made for, and stops between pieces of its walk as
// soon as the document's generation is newer. Its diagnostics are written
// with the writer locked and only while the generation still matches, so
// diagnostics of an older version never follow a newer change.
#pragma once

#include "checkrules.h"
#include "framing.h"
#include "positions.h"

#include <QString>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

struct TJudgeJob {
    QString Uri;
    int Version = 0;
    std::shared_ptr<const QByteArray> Text;
    TCheckRules Rules;
    TPositionEncoding Encoding = TPositionEncoding::Utf16;
    // The document's generation now, and the one the job was made for.
    std::shared_ptr<const std::atomic<std::uint64_t>> Latest;
    std::uint64_t Generation = 0;

    bool Stale() const { return Latest->load(std::memory_order_acquire) != Generation; }
};

// The publishDiagnostics message of the job's document, or an empty array
// when the job went stale meanwhile.
QByteArray JudgeDocument(const TJudgeJob &job);

class TJudgeWorker {
public:
    explicit TJudgeWorker(TFrameWriter &output);
    ~TJudgeWorker();
    TJudgeWorker(const TJudgeWorker &) = delete;
    TJudgeWorker &operator=(const TJudgeWorker &) = delete;

    // Queues the job; queued jobs that went stale are dropped unjudged.
    void Submit(TJudgeJob job);
    // Waits until no job holds the text: queued jobs on it are dropped, a
    // running one is let finish. For a text whose document's generation
    // was raised (all its jobs are stale): the running job stops at its
    // next look at the generation, and none waits on the client.
    void LetGo(const QByteArray *text);

private:
    void Run();

    TFrameWriter &FOutput;
    std::mutex FMutex;
    std::condition_variable FWake;
    std::condition_variable FDone;
    std::deque<TJudgeJob> FJobs;
    // The text of the job being judged, until the job lets go of it.
    const QByteArray *FRunning = nullptr;
    bool FStop = false;
    std::thread FThread;
};
