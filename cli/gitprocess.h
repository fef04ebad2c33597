// git run as a subprocess, with its arguments passed byte for byte (file
// names need not be UTF-8) and no shell in between.
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

struct TGitResult {
    // Why git could not be run at all; empty when it ran.
    std::string Error;
    int Status = -1; // its exit status; -1 when it did not end normally
    std::string Out;
    std::string Err;
};

// Runs "git ARGUMENTS..." to its end and collects both outputs.
TGitResult RunGit(const std::vector<std::string> &arguments);
// Several gits run at once, each to its end: the time of the slowest, not
// of all of them one after the other. They start when made, and may work
// while the caller does something else until Finish.
class TGitRuns {
public:
    explicit TGitRuns(const std::vector<std::vector<std::string>> &runs);
    ~TGitRuns();
    // Starts one more, whose result comes after those before it.
    void Add(const std::vector<std::string> &run);
    TGitRuns(const TGitRuns &) = delete;
    TGitRuns &operator=(const TGitRuns &) = delete;

    // Reads their outputs to the end and waits for them; the results are
    // in the runs' order. Once only.
    std::vector<TGitResult> Finish();

private:
    std::vector<TGitResult> FResults;
    std::vector<pid_t> FPids;
    std::vector<int> FOut, FErr; // the read ends of their pipes
    bool FFinished = false;
};

// A git whose standard output is read as a stream, such as a blob of any
// size: Handle() is the read end of its pipe; Finish() waits for git.
class TGitStream {
public:
    TGitStream() = default;
    ~TGitStream();
    TGitStream(const TGitStream &) = delete;
    TGitStream &operator=(const TGitStream &) = delete;

    // Starts git; false with the reason in error when it cannot be started.
    bool Start(const std::vector<std::string> &arguments, std::string &error);
    int Handle() const { return FOut; }
    // Gives up the read end (a reader that closes it takes it over).
    int TakeHandle();
    // Waits for git after its output was read; returns git's own message
    // (or "git failed") when it did not succeed, empty when it did.
    std::string Finish();

private:
    pid_t FPid = -1;
    int FOut = -1;
    int FErr = -1;
    std::string FFailure; // what Finish found
};

// "git": a message for a run that could not start names the program.
std::string GitFailure(const TGitResult &result);
