/*
 * Starts git through posix_spawnp without a shell, with its output and error on pipes, and
 * collects what it writes. TGitRuns spawns its gits when it is constructed and in Add. Its Finish
 * polls every pipe together until each one reaches end of file, then reaps each child and returns
 * the results in spawn order; the destructor calls Finish when the caller did not. TGitStream
 * leaves git's output to the caller through Handle or TakeHandle. Its Finish closes what is left,
 * drains the error pipe and turns a failing exit status into a message.
 */
#include "gitprocess.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

// Spawns git with standard output and error on pipes; standard input is
// /dev/null, so git never waits for a terminal.
pid_t Spawn(const std::vector<std::string> &arguments, int &out, int &err, std::string &error)
{
    int outPipe[2];
    int errPipe[2];
    // O_CLOEXEC keeps these ends out of git and any other child; the dup2 actions give git copies
    // without that flag on descriptors 1 and 2.
    if (pipe2(outPipe, O_CLOEXEC) != 0) {
        error = std::string("git: ") + std::strerror(errno);
        return -1;
    }
    if (pipe2(errPipe, O_CLOEXEC) != 0) {
        error = std::string("git: ") + std::strerror(errno);
        close(outPipe[0]);
        close(outPipe[1]);
        return -1;
    }
    std::vector<char *> argv;
    // argv needs non-const pointers; they point into the caller's strings, which must outlive the
    // spawn call.
    static char git[] = "git";
    argv.push_back(git);
    for (const std::string &argument : arguments)
        argv.push_back(const_cast<char *>(argument.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, outPipe[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, errPipe[1], STDERR_FILENO);
    pid_t pid = -1;
    const int failed = posix_spawnp(&pid, "git", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent drops its write ends at once; otherwise its own copies would keep the pipes open
    // and the reads would never see end of file.
    close(outPipe[1]);
    close(errPipe[1]);
    if (failed != 0) {
        error = std::string("cannot run git: ") + std::strerror(failed);
        close(outPipe[0]);
        close(errPipe[0]);
        return -1;
    }
    out = outPipe[0];
    err = errPipe[0];
    return pid;
}

int Wait(pid_t pid)
{
    int status = 0;
    // waitpid is retried when a signal interrupts it; a child ended by a signal gives -1, the same
    // as a failed wait.
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR)
            return -1;
    // 127: the child could not run the program.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void ReadAll(int handle, std::string &text)
{
    char buffer[65536];
    for (;;) {
        const ssize_t got = read(handle, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        // 0 is end of file; any other read error also ends the loop and keeps what was read so
        // far.
        if (got <= 0)
            return;
        text.append(buffer, std::size_t(got));
    }
}

// Git's first line of complaint, without its "fatal: " prefix.
std::string Message(const std::string &err, int status)
{
    // Only the first line is kept: "fatal: not a git repository\n..." gives "git: not a git
    // repository".
    std::string line = err.substr(0, err.find('\n'));
    for (const char *prefix : {"fatal: ", "error: "})
        if (line.rfind(prefix, 0) == 0)
            line.erase(0, std::strlen(prefix));
    // Status 127 with nothing on standard error is taken to mean that git itself could not be
    // found.
    if (status == 127 && line.empty())
        return "cannot run git: not installed or not in PATH";
    return line.empty() ? "git failed (exit status " + std::to_string(status) + ")" : "git: " + line;
}

} // namespace

TGitResult RunGit(const std::vector<std::string> &arguments)
{
    // A single run goes through TGitRuns, so that spawning, reading and reaping follow one path.
    return TGitRuns({arguments}).Finish().front();
}

TGitRuns::TGitRuns(const std::vector<std::vector<std::string>> &runs)
    : FResults(runs.size()), FPids(runs.size(), -1), FOut(runs.size(), -1), FErr(runs.size(), -1)
{
    // A run that cannot be spawned keeps pid -1 with its reason in Error; Finish skips it, so its
    // Status stays -1.
    for (std::size_t run = 0; run < runs.size(); ++run)
        FPids[run] = Spawn(runs[run], FOut[run], FErr[run], FResults[run].Error);
}

void TGitRuns::Add(const std::vector<std::string> &run)
{
    FResults.emplace_back();
    FPids.push_back(-1);
    FOut.push_back(-1);
    FErr.push_back(-1);
    FPids.back() = Spawn(run, FOut.back(), FErr.back(), FResults.back().Error);
}

TGitRuns::~TGitRuns()
{
    // Gits nobody asked for any more: their outputs are read and dropped,
    // so that none is left waiting on a full pipe or as a zombie.
    if (!FFinished)
        Finish();
}

std::vector<TGitResult> TGitRuns::Finish()
{
    // Set first, so the destructor does not run Finish again.
    FFinished = true;
    // Every pipe of every git at once, so that none fills while another is
    // read.
    std::vector<pollfd> handles;
    std::vector<std::string *> texts;
    for (std::size_t run = 0; run < FResults.size(); ++run) {
        if (FPids[run] < 0)
            continue;
        // Pushed in pairs, so handles[i] and texts[i] belong together: entry 2k is run k's output
        // and entry 2k+1 is its error.
        handles.push_back({FOut[run], POLLIN, 0});
        handles.push_back({FErr[run], POLLIN, 0});
        texts.push_back(&FResults[run].Out);
        texts.push_back(&FResults[run].Err);
    }
    std::size_t open = handles.size();
    char buffer[65536];
    while (open > 0) {
        // No timeout. A poll failure other than EINTR leaves the loop with pipes still open; those
        // are closed just below.
        if (poll(handles.data(), nfds_t(handles.size()), -1) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        for (std::size_t i = 0; i < handles.size(); ++i) {
            if (handles[i].fd < 0 || handles[i].revents == 0)
                continue;
            const ssize_t got = read(handles[i].fd, buffer, sizeof buffer);
            if (got < 0 && errno == EINTR)
                continue;
            // A hang-up also sets revents; the read then returns 0 and the pipe is closed. A read
            // error is treated the same way.
            if (got <= 0) {
                close(handles[i].fd);
                handles[i].fd = -1;
                --open;
            } else {
                texts[i]->append(buffer, std::size_t(got));
            }
        }
    }
    for (const pollfd &handle : handles)
        if (handle.fd >= 0)
            close(handle.fd);
    for (std::size_t run = 0; run < FResults.size(); ++run) {
        if (FPids[run] < 0)
            continue;
        TGitResult &result = FResults[run];
        // Children are reaped only after both pipes are drained; waiting first could leave git
        // blocked on a full pipe.
        result.Status = Wait(FPids[run]);
        if (result.Status == 127 && result.Err.empty())
            result.Error = "cannot run git: not installed or not in PATH";
    }
    // The results are moved out, which is why Finish may run only once.
    return std::move(FResults);
}

std::string GitFailure(const TGitResult &result)
{
    // A spawn failure's own reason takes precedence over anything git printed.
    return result.Error.empty() ? Message(result.Err, result.Status) : result.Error;
}

TGitStream::~TGitStream()
{
    if (FPid >= 0) {
        // SIGTERM stops a git whose output nobody will read any more, so that the wait in Finish
        // cannot hang.
        kill(FPid, SIGTERM);
        Finish();
    }
}

bool TGitStream::Start(const std::vector<std::string> &arguments, std::string &error)
{
    FPid = Spawn(arguments, FOut, FErr, error);
    return FPid >= 0;
}

int TGitStream::TakeHandle()
{
    // After this, Finish no longer closes the output pipe; closing it is up to the caller.
    const int handle = FOut;
    FOut = -1;
    return handle;
}

std::string TGitStream::Finish()
{
    // A stream that was never started or has already finished returns the stored message again.
    if (FPid < 0)
        return FFailure;
    if (FOut >= 0)
        close(FOut); // git ends on a broken pipe when its output is unread
    FOut = -1;
    // Git's complaints are short: they fit the pipe, so reading them after
    // the blob cannot make git wait.
    std::string err;
    if (FErr >= 0) {
        ReadAll(FErr, err);
        close(FErr);
        FErr = -1;
    }
    const int status = Wait(FPid);
    FPid = -1;
    FFailure = status == 0 ? std::string() : Message(err, status);
    return FFailure;
}
