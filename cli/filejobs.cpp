/*
 * Runs per-file jobs on worker threads while the calling thread hands their results on in index
 * order. Workers take indices from one shared counter under a single mutex, but only while they
 * are within a window ahead of Handed, and they store results in a deque indexed from the first
 * result not yet taken. The calling thread waits for the front result, passes it to done and
 * advances Handed, which both widens the window and releases the job waiting in WaitForTurn. Any
 * exception sets Failed, wakes every waiter, and is rethrown once the threads have joined.
 */
#include "filejobs.h"

#include <condition_variable>
#include <deque>
#include <limits>
#include <mutex>
#include <sched.h>
#include <stdexcept>
#include <thread>
#include <vector>

unsigned DefaultJobCount()
{
    cpu_set_t set;
    // The affinity mask counts only the processors this process may run on; hardware_concurrency
    // is the fallback, raised to 1 because it can return 0.
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0)
        return unsigned(CPU_COUNT(&set));
    return std::max(1u, std::thread::hardware_concurrency());
}

// The shared state of a run's threads.
class TFileJobTurns {
public:
    std::mutex Mutex;
    std::condition_variable Changed;
    std::size_t Handed = 0; // files handed on so far
    bool Failed = false;    // a job or the caller threw: the workers stop

    void WaitForTurn(std::size_t index)
    {
        std::unique_lock lock(Mutex);
        // A job's turn comes when every file before it has been handed on (Handed == index);
        // throwing "stopped" unwinds a waiting job once the run has failed.
        Changed.wait(lock, [&] { return Failed || Handed == index; });
        if (Failed)
            throw std::runtime_error("stopped");
    }
};

void TFileJob::WaitForTurn() const
{
    if (FTurns)
        FTurns->WaitForTurn(Index);
}

void RunFileJobs(std::size_t count, unsigned jobs, const std::function<std::shared_ptr<void>(const TFileJob &)> &work,
                 const std::function<void(std::size_t, std::shared_ptr<void>)> &done)
{
    // Threads beyond the number of files would stay idle; with a count of 0 or 1 this falls into
    // the loop on the calling thread.
    jobs = unsigned(std::min<std::size_t>(jobs, count));
    RunFileJobs([count](std::size_t index) { return index < count; }, jobs, work, done);
}

void RunFileJobs(const std::function<bool(std::size_t)> &exists, unsigned jobs,
                 const std::function<std::shared_ptr<void>(const TFileJob &)> &work,
                 const std::function<void(std::size_t, std::shared_ptr<void>)> &done)
{
    // In that loop no turns object exists, so WaitForTurn returns at once and done follows each
    // work call directly.
    if (jobs <= 1) {
        for (std::size_t i = 0; exists(i); ++i)
            done(i, work(TFileJob(i, 0, nullptr)));
        return;
    }
    // How far the workers may run ahead of the file handed on.
    const std::size_t ahead = std::size_t(jobs) * 16;
    TFileJobTurns turns;
    std::mutex &mutex = turns.Mutex;
    std::condition_variable &changed = turns.Changed;
    std::deque<std::shared_ptr<void>> results; // from the file of index taken on
    std::size_t taken = 0; // the results the calling thread has taken out
    std::size_t end = std::numeric_limits<std::size_t>::max(); // the number of files, once known
    std::size_t next = 0; // the next file a worker takes
    std::exception_ptr failure;
    const auto worker = [&](unsigned id) {
        for (;;) {
            std::size_t index;
            {
                std::unique_lock lock(mutex);
                changed.wait(lock, [&] { return turns.Failed || next >= end || next < turns.Handed + ahead; });
                if (turns.Failed || next >= end)
                    return;
                index = next++;
            }
            std::shared_ptr<void> result;
            try {
                // exists is called outside the lock because it may wait for a walk; several
                // workers can each find a missing index, so end keeps the smallest.
                if (!exists(index)) {
                    std::lock_guard lock(mutex);
                    end = std::min(end, index);
                    changed.notify_all();
                    return;
                }
                result = work(TFileJob(index, id, &turns));
            } catch (...) {
                std::lock_guard lock(mutex);
                if (!turns.Failed)
                    failure = std::current_exception();
                turns.Failed = true;
                changed.notify_all();
                return;
            }
            std::lock_guard lock(mutex);
            // A slot counts from the first result not yet taken, so index 12 with taken at 10
            // lands in slot 2; resize leaves empty pointers for slower jobs.
            const std::size_t slot = index - taken;
            if (results.size() <= slot)
                results.resize(slot + 1);
            results[slot] = std::move(result);
            changed.notify_all();
        }
    };
    std::vector<std::jthread> threads;
    for (unsigned id = 0; id < jobs; ++id)
        threads.emplace_back(worker, id);
    try {
        for (std::size_t i = 0;; ++i) {
            std::shared_ptr<void> result;
            {
                std::unique_lock lock(mutex);
                // An empty front means the job for index i has not finished, so the wait goes on.
                changed.wait(lock, [&] { return turns.Failed || i >= end || (!results.empty() && results.front()); });
                if (turns.Failed || i >= end)
                    break;
                result = std::move(results.front());
                results.pop_front();
                ++taken;
            }
            // done runs outside the lock, so workers keep working while a result is printed.
            done(i, std::move(result));
            std::lock_guard lock(mutex);
            ++turns.Handed;
            changed.notify_all();
        }
    } catch (...) {
        std::lock_guard lock(mutex);
        if (!turns.Failed)
            failure = std::current_exception();
    }
    {
        // Workers still waiting for room or for their turn stop.
        std::lock_guard lock(mutex);
        // Failed is set after a normal end too, so workers waiting for room or for their turn stop
        // and the jthreads can join.
        turns.Failed = true;
        changed.notify_all();
    }
    threads.clear();
    // Only the first failure is kept, and it is rethrown after every worker has joined.
    if (failure)
        std::rethrow_exception(failure);
}
