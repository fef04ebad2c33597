/*
 * Runs document judging on one thread, which the constructor starts. Submit queues jobs under the
 * mutex and wakes that thread. Run takes the jobs in order, judges each one that is not stale, and
 * writes its message only while the job is still current. FRunning records the text being judged,
 * so LetGo can drop queued jobs on a text and wait on FDone until the running job lets go of it.
 * The destructor sets FStop and joins; jobs still queued then are never judged.
 */
#include "worker.h"

#include "diagnostics.h"
#include "jsonrpc.h"
#include "markscanner.h"

QByteArray JudgeDocument(const TJudgeJob &job)
{
    const std::string_view text(job.Text->constData(), std::size_t(job.Text->size()));
    TDocumentFindings found;
    // Only a document with no reason against judging is searched; otherwise found stays empty and
    // still goes into a message.
    if (NotJudgedReason(text).isEmpty()) {
        const TMarkScanner scanner(TEncoding::Utf8, job.Rules);
        TFindingSearch search;
        search.Max = MaxDiagnostics;
        search.Cancelled = [&job] { return job.Stale(); };
        found = FindInDocument(text, scanner, search);
        if (found.Cancelled)
            return {};
    }
    // A job that went stale after the search gives the empty array instead of diagnostics for an
    // older version.
    if (job.Stale())
        return {};
    const QJsonArray diagnostics = DocumentDiagnostics(text, found, job.Encoding);
    return RpcNotification(QStringLiteral("textDocument/publishDiagnostics"),
                           PublishParams(job.Uri, job.Version, diagnostics));
}

// FThread is declared last, so the mutex, condition variables and queue are built before Run
// starts using them.
TJudgeWorker::TJudgeWorker(TFrameWriter &output) : FOutput(output), FThread([this] { Run(); }) {}

TJudgeWorker::~TJudgeWorker()
{
    {
        std::lock_guard lock(FMutex);
        FStop = true;
    }
    FWake.notify_one();
    FThread.join();
}

void TJudgeWorker::Submit(TJudgeJob job)
{
    {
        std::lock_guard lock(FMutex);
        FJobs.push_back(std::move(job));
    }
    FWake.notify_one();
}

void TJudgeWorker::LetGo(const QByteArray *text)
{
    std::unique_lock lock(FMutex);
    std::erase_if(FJobs, [text](const TJudgeJob &job) { return job.Text.get() == text; });
    FDone.wait(lock, [this, text] { return FRunning != text; });
}

void TJudgeWorker::Run()
{
    for (;;) {
        TJudgeJob job;
        {
            std::unique_lock lock(FMutex);
            FWake.wait(lock, [this] { return FStop || !FJobs.empty(); });
            if (FStop)
                return;
            job = std::move(FJobs.front());
            FJobs.pop_front();
            FRunning = job.Text.get();
        }
        const QByteArray message = job.Stale() ? QByteArray() : JudgeDocument(job);
        // The text is let go before the message is written: writing may
        // wait on the client, letting go must not.
        job.Text.reset();
        {
            std::lock_guard lock(FMutex);
            FRunning = nullptr;
        }
        FDone.notify_all();
        if (!message.isEmpty())
            FOutput.WriteIf(message, [&job] { return !job.Stale(); });
    }
}
