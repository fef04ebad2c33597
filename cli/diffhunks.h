// The lines a change adds or changes, from the hunks of
// "git diff --unified=0": for each file of the diff, the line numbers of its
// new side that the hunks cover.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct TChangedLines {
    // Every line counts (a binary file, whose diff has no hunks).
    bool All = false;
    // Ranges of line numbers [first, last], ascending, from 1.
    std::vector<std::pair<std::uint64_t, std::uint64_t>> Ranges;

    bool Contains(std::uint64_t line) const;
};

// The files of the diff by their path on the new side (as git prints it,
// without its "b/" prefix and quotes); deleted files are left out. A path
// holding special characters comes in git's C-style quotes, which are
// undone. The diff is git's output with --unified=0, --src-prefix=a/ and
// --dst-prefix=b/.
std::map<std::string, TChangedLines> ParseDiffHunks(std::string_view diff);

// git's C-style quoted path ("a\tb" with \ooo octal escapes) without its
// quotes and escapes; an unquoted path as it is.
std::string UnquoteGitPath(std::string_view path);
