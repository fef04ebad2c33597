// Git's index (the staged content) as seen through git itself: which files
// are staged, and how to name each one's blob.
#pragma once

#include <string>
#include <vector>

struct TStagedFile {
    // The name findings show: as the user gave it, or as git lists it
    // (relative to the top of the work tree).
    std::string Name;
    // The blob's name for "git cat-file blob": ":PATH", relative to the top
    // of the work tree.
    std::string Blob;
};

// The staged files for the names given, or with none, every file the index
// adds, copies, renames or changes against HEAD (deleted ones have no
// content); an empty repository's index counts as all new. Sets error,
// naming the cause, when git cannot tell.
std::vector<TStagedFile> StagedFiles(const std::vector<std::string> &names, std::string &error);

// The output of a -z git listing, split at its NULs.
std::vector<std::string> SplitAtNul(const std::string &text);
