// --diff: the lines changed since a commit, from one "git diff
// --unified=0" run as a subprocess over the whole repository, and the way
// from a file name as the user gave it to the diff's path.
#pragma once

#include "diffhunks.h"
#include "gitprocess.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class TGitDiff {
public:
    // Runs the diff of the work tree (or with staged, of the index)
    // against ref; false with the reason in error when git cannot. With
    // untracked given, every line of the untracked files (not ignored)
    // among those names, or of all of them with none, counts as new too
    // (git diff leaves them out). The gits this takes run at once.
    bool Load(const std::string &ref, bool staged, std::string &error,
              const std::vector<std::string> *untracked = nullptr);
    // Load in two steps: Start sets the gits going, and Finish waits for
    // them and reads what they found, so that the caller can do other
    // work in between.
    void Start(const std::string &ref, bool staged, const std::vector<std::string> *untracked = nullptr);
    bool Finish(std::string &error);
    // The changed lines of the file at the path relative to the top of the
    // work tree; null when the diff does not touch it.
    const TChangedLines *ForPath(const std::string &path) const;
    // The path relative to the top of the work tree of a file named
    // relative to the current folder (or absolutely).
    std::string TopRelative(const std::string &name) const;
    // The files the diff changes, as names to open from the current folder.
    std::vector<std::string> ChangedFiles() const;

private:
    std::unique_ptr<TGitRuns> FRuns;
    bool FWithUntracked = false;
    bool FAskedWhere = false; // git tells where the work tree's top is
    std::string FPrefix; // the current folder from the top, with its "/"
    std::string FTop;    // the top of the work tree
    std::map<std::string, TChangedLines> FFiles;
};
