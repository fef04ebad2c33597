#include "gitdiff.h"

#include "gitprocess.h"

#include <algorithm>
#include <vector>

namespace {

std::string Trimmed(std::string text)
{
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    return text;
}

// "a/./b/../c" as "a/c": the path's "." and ".." parts resolved.
std::string Normalized(const std::string &path)
{
    std::vector<std::string> parts;
    std::size_t from = 0;
    while (from <= path.size()) {
        const std::size_t slash = std::min(path.find('/', from), path.size());
        const std::string part = path.substr(from, slash - from);
        if (part == "..") {
            if (!parts.empty())
                parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        from = slash + 1;
    }
    std::string joined;
    for (const std::string &part : parts)
        joined += (joined.empty() ? "" : "/") + part;
    return joined;
}

} // namespace

bool TGitDiff::Load(const std::string &ref, bool staged, std::string &error)
{
    const TGitResult where = RunGit({"rev-parse", "--show-toplevel", "--show-prefix"});
    if (where.Status != 0 || !where.Error.empty()) {
        error = GitFailure(where);
        return false;
    }
    const std::size_t lineEnd = where.Out.find('\n');
    FTop = where.Out.substr(0, lineEnd);
    FPrefix = lineEnd == std::string::npos ? std::string() : Trimmed(where.Out.substr(lineEnd + 1));
    // Byte for byte, whatever the user's configuration: no colour, no
    // external diff or conversion, no renames (a renamed file is all new),
    // and the prefixes the parser expects.
    std::vector<std::string> arguments = {"-c", "core.quotePath=false", "diff", "--unified=0", "--no-color",
                                          "--no-ext-diff", "--no-textconv", "--no-renames", "--src-prefix=a/",
                                          "--dst-prefix=b/"};
    if (staged)
        arguments.push_back("--cached");
    // "--end-of-options" keeps a ref that starts with "-" from being taken
    // as an option. A branch without commits has no HEAD: its index is
    // compared with nothing, so that all of it is new.
    arguments.push_back("--end-of-options");
    const bool unborn = staged && ref == "HEAD" && RunGit({"rev-parse", "--verify", "--quiet", "HEAD"}).Status != 0;
    if (!unborn)
        arguments.push_back(ref);
    arguments.push_back("--");
    const TGitResult diff = RunGit(arguments);
    if (diff.Status != 0 || !diff.Error.empty()) {
        error = GitFailure(diff);
        return false;
    }
    FFiles = ParseDiffHunks(diff.Out);
    return true;
}

bool TGitDiff::AddUntracked(const std::vector<std::string> &names, std::string &error)
{
    // Names are taken literally, not as patterns; --full-name gives paths
    // from the top, whatever the current folder.
    std::vector<std::string> arguments = {"--literal-pathspecs", "ls-files", "-z", "--others", "--exclude-standard",
                                          "--full-name"};
    if (names.empty())
        arguments.push_back(":/");
    else
        arguments.push_back("--");
    arguments.insert(arguments.end(), names.begin(), names.end());
    if (names.empty())
        arguments.erase(arguments.begin()); // ":/" (the whole tree) is pathspec magic
    const TGitResult listed = RunGit(arguments);
    if (listed.Status != 0 || !listed.Error.empty()) {
        error = GitFailure(listed);
        return false;
    }
    std::size_t from = 0;
    for (std::size_t at = listed.Out.find('\0'); at != std::string::npos; at = listed.Out.find('\0', from)) {
        FFiles[listed.Out.substr(from, at - from)].All = true;
        from = at + 1;
    }
    return true;
}

const TChangedLines *TGitDiff::ForPath(const std::string &path) const
{
    const auto found = FFiles.find(path);
    return found == FFiles.end() ? nullptr : &found->second;
}

std::string TGitDiff::TopRelative(const std::string &name) const
{
    if (!name.empty() && name[0] == '/')
        return name.rfind(FTop + '/', 0) == 0 ? Normalized(name.substr(FTop.size() + 1)) : std::string();
    return Normalized(FPrefix + name);
}

std::vector<std::string> TGitDiff::ChangedFiles() const
{
    std::vector<std::string> names;
    for (const auto &[path, lines] : FFiles)
        names.push_back(FPrefix.empty() ? path : FTop + '/' + path);
    return names;
}
