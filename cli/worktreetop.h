// The top of the git work tree around a folder, found the way git finds
// it, without running git: the nearest folder up from it that holds a
// ".git" folder or a ".git" file ("gitdir: ..."). Saves a git run where the
// answer is plain, and leaves every other case to git itself.
#pragma once

#include <optional>
#include <string>

struct TWorkTreePlace {
    std::string Top;    // the top of the work tree
    std::string Prefix; // the folder from the top, with its "/"; empty at the top
    std::string GitDir; // the repository's own folder (".git", or where a ".git" file points)
};

// The work tree around folder, an absolute path without symbolic links
// (as getcwd gives it). Nothing when git could answer otherwise or fail:
// variables of git's that move or bound the repository are set (GIT_DIR,
// GIT_WORK_TREE, ...), the folder is in a repository's own folder, a
// ".git" is not a plain repository (one whose configuration names its work
// tree, says it is bare or includes other files, or that lacks a part), the
// walk up would cross into another file system, or there is no ".git".
std::optional<TWorkTreePlace> FindWorkTreeTop(const std::string &folder);

// The current folder as getcwd gives it; empty when it cannot.
std::string CurrentFolder();
