#include "gitdiff.h"

#include "gitprocess.h"
#include "indexedfiles.h"
#include "worktreetop.h"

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

bool TGitDiff::Load(const std::string &ref, bool staged, std::string &error,
                    const std::vector<std::string> *untracked)
{
    Start(ref, staged, untracked);
    return Finish(error);
}

void TGitDiff::Start(const std::string &ref, bool staged, const std::vector<std::string> *untracked)
{
    // Byte for byte, whatever the user's configuration: no colour, no
    // external diff or conversion, no renames (a renamed file is all new),
    // and the prefixes the parser expects.
    std::vector<std::string> diffArguments = {"-c", "core.quotePath=false", "diff", "--unified=0", "--no-color",
                                              "--no-ext-diff", "--no-textconv", "--no-renames", "--src-prefix=a/",
                                              "--dst-prefix=b/"};
    if (staged)
        diffArguments.push_back("--cached");
    // "--end-of-options" keeps a ref that starts with "-" from being taken
    // as an option. A branch without commits has no HEAD: its index is
    // compared with nothing, so that all of it is new.
    diffArguments.push_back("--end-of-options");
    const bool unborn = staged && ref == "HEAD" && RunGit({"rev-parse", "--verify", "--quiet", "HEAD"}).Status != 0;
    if (!unborn)
        diffArguments.push_back(ref);
    diffArguments.push_back("--");
    // The diff first: it takes longest. Where the work tree's top is, git
    // is asked only when finding it here is not sure.
    std::vector<std::vector<std::string>> runs = {std::move(diffArguments)};
    const std::optional<TWorkTreePlace> place = FindWorkTreeTop(CurrentFolder());
    if (place) {
        FTop = place->Top;
        FPrefix = place->Prefix;
    } else {
        runs.push_back({"rev-parse", "--show-toplevel", "--show-prefix"});
    }
    FAskedWhere = !place;
    FRuns = std::make_unique<TGitRuns>(runs);
    // While the diff runs: where the index lists every file there is (of
    // those named), nothing is untracked and git need not look.
    FWithUntracked = false;
    if (untracked && place) {
        std::vector<std::string> paths;
        for (const std::string &name : *untracked)
            paths.push_back(TopRelative(name));
        if (IndexListsAll(*place, paths))
            return;
    }
    if (untracked) {
        // Names are taken literally, not as patterns; --full-name gives
        // paths from the top, whatever the current folder; ":/" (the whole
        // tree) is pathspec magic, so it goes without --literal-pathspecs.
        std::vector<std::string> arguments = {"ls-files", "-z", "--others", "--exclude-standard", "--full-name"};
        if (untracked->empty()) {
            arguments.push_back(":/");
        } else {
            arguments.insert(arguments.begin(), "--literal-pathspecs");
            arguments.push_back("--");
            arguments.insert(arguments.end(), untracked->begin(), untracked->end());
        }
        FRuns->Add(arguments);
        FWithUntracked = true;
    }
}

bool TGitDiff::Finish(std::string &error)
{
    const std::vector<TGitResult> results = FRuns->Finish();
    FRuns.reset();
    // Outside a repository, rev-parse says so plainly, where the diff
    // would complain of the commit: its failure goes first.
    const auto failed = [](const TGitResult &result) { return result.Status != 0 || !result.Error.empty(); };
    if (FAskedWhere && failed(results[1])) {
        error = GitFailure(results[1]);
        return false;
    }
    for (const TGitResult &result : results) {
        if (failed(result)) {
            error = GitFailure(result);
            return false;
        }
    }
    if (FAskedWhere) {
        const TGitResult &where = results[1];
        const std::size_t lineEnd = where.Out.find('\n');
        FTop = where.Out.substr(0, lineEnd);
        FPrefix = lineEnd == std::string::npos ? std::string() : Trimmed(where.Out.substr(lineEnd + 1));
    }
    FFiles = ParseDiffHunks(results[0].Out);
    if (FWithUntracked) {
        const std::string &listed = results.back().Out;
        std::size_t from = 0;
        for (std::size_t at = listed.find('\0'); at != std::string::npos; at = listed.find('\0', from)) {
            FFiles[listed.substr(from, at - from)].All = true;
            from = at + 1;
        }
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
