// The files a run goes through: each FILE as it was given, and every file
// below each folder that was given, walked recursively in a stable order
// (the entries of each folder sorted by their bytes). A walk leaves out
// hidden entries (names starting with "."; ".git" among them), symbolic
// links, anything but regular files and folders, and what the ".ignore"
// files and, inside a git work tree, the ".gitignore" files and
// ".git/info/exclude" exclude, with the rules of git (see ignorerules.h):
// those of the folders above the given one up to the work tree's top
// count too.
#pragma once

#include <string>
#include <vector>

struct TRunFile {
    std::string Path;
    // Found by a walk rather than given: skipped when it looks binary.
    bool Walked = false;
};

// The files for the given names; a folder that cannot be read adds its
// name and reason to errors ("src/private: Permission denied").
std::vector<TRunFile> ExpandRunFiles(const std::vector<std::string> &given, std::vector<std::string> &errors);
