// Runs one job per file on several threads and hands each result to the
// calling thread in the files' order, as soon as it and all before it are
// done. Workers run at most a bounded number of files ahead of the one
// handed on, so that the results waiting stay few however many files there
// are.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>

// The number of threads a run uses by default: one per processor it may run
// on.
unsigned DefaultJobCount();

class TFileJobTurns;

// What a job knows of itself: its file's index, the worker running it (from
// 0 to jobs - 1, for state of a thread's own), and how to wait until every
// file before its own has been handed on, after which it may print itself
// (see TRecordedReport).
class TFileJob {
public:
    TFileJob(std::size_t index, unsigned worker, TFileJobTurns *turns) : Index(index), Worker(worker), FTurns(turns) {}
    const std::size_t Index;
    const unsigned Worker;
    void WaitForTurn() const;

private:
    TFileJobTurns *FTurns;
};

// work(job) runs on worker threads; done(index, result) on the calling
// thread, in index order, each after its job has ended. With one job or one
// file everything runs on the calling thread.
void RunFileJobs(std::size_t count, unsigned jobs, const std::function<std::shared_ptr<void>(const TFileJob &)> &work,
                 const std::function<void(std::size_t index, std::shared_ptr<void> result)> &done);

// The same for a list of files that may still grow while the jobs run:
// exists(index) says, waiting while it cannot tell yet, whether there is a
// file of that index. It is called from the worker threads.
void RunFileJobs(const std::function<bool(std::size_t)> &exists, unsigned jobs,
                 const std::function<std::shared_ptr<void>(const TFileJob &)> &work,
                 const std::function<void(std::size_t index, std::shared_ptr<void> result)> &done);

// The same with a result type of the caller's.
template <class TResult, class TWork, class TDone>
void RunFileJobs(std::size_t count, unsigned jobs, TWork work, TDone done)
{
    RunFileJobs(
        count, jobs, [&](const TFileJob &job) -> std::shared_ptr<void> { return std::make_shared<TResult>(work(job)); },
        [&](std::size_t index, std::shared_ptr<void> result) { done(index, *static_cast<TResult *>(result.get())); });
}

template <class TResult, class TWork, class TDone>
void RunFileJobs(const std::function<bool(std::size_t)> &exists, unsigned jobs, TWork work, TDone done)
{
    RunFileJobs(
        exists, jobs, [&](const TFileJob &job) -> std::shared_ptr<void> { return std::make_shared<TResult>(work(job)); },
        [&](std::size_t index, std::shared_ptr<void> result) { done(index, *static_cast<TResult *>(result.get())); });
}
