// Whether git's index lists files of a work tree, told by reading the index
// file and the folders without running git: when it lists every file
// there is, nothing is untracked, and the diff alone tells what changed.
#pragma once

#include "worktreetop.h"

#include <string>
#include <vector>

// Whether the index lists each of the paths (relative to the top), or with
// none, every file below the top (".git" aside). False as soon as one file
// is not listed (git then tells whether it is untracked or ignored), and
// whenever the answer is not plain: GIT_INDEX_FILE set, an index in a form
// this reading does not know (another version, a sparse index, an entry
// that does not parse), a folder that cannot be read, or a repository
// inside the work tree that the index does not list as a submodule.
bool IndexListsAll(const TWorkTreePlace &place, const std::vector<std::string> &paths);
