// The rules of one ".gitignore" or ".ignore" file: which names below its
// folder a walk of a tree leaves out. Written after git's rules for these
// files: blank lines and lines starting with "#" are skipped, "!" re-includes
// what an earlier line left out, a trailing "/" matches folders only, a
// pattern with a "/" before its end is anchored at the file's folder (a
// leading "/" only anchors), others match a name at any depth; "*" and "?"
// never match a "/", "[...]" is a class of characters, "**" matches across
// folders in "**/", "/**/" and "/**", and "\" takes the next character as
// it is. The last line that matches decides.
//
// Debian packages no library for these rules alone (libgit2 answers only
// for paths inside an open repository and knows nothing of ".ignore"), so
// they are matched here; lines of the common forms "*.ext" and "name" are
// matched without the general matcher, so that a walk of a large tree
// spends little on them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

class TIgnoreRules {
public:
    // Reads the lines of the file's text.
    explicit TIgnoreRules(std::string_view text);

    enum class TVerdict { None, Ignored, Included };
    // What the rules say of a path relative to their folder ("a/b.txt";
    // the name is the part after the last "/").
    TVerdict Judge(std::string_view relative, std::string_view name, bool folder) const;
    bool Empty() const { return FPatterns.empty(); }

private:
    enum class TKind { Literal, Suffix, Glob };
    struct TPattern {
        std::string Text; // without "!", trailing "/" or leading "/"
        TKind Kind = TKind::Glob;
        bool Negated = false;
        bool FolderOnly = false;
        bool Anchored = false; // matched against the whole relative path
    };
    std::vector<TPattern> FPatterns;
};

// Whether text matches the glob pattern of the rules above ("*" and "?"
// stop at "/", "**" crosses it where it stands between slashes or at an
// end).
bool GlobMatches(std::string_view pattern, std::string_view text);
