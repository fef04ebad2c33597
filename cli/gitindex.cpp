#include "gitindex.h"

#include "gitprocess.h"

namespace {

// What git prints with a line end removed.
std::string Trimmed(std::string text)
{
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    return text;
}

} // namespace

std::vector<std::string> SplitAtNul(const std::string &text)
{
    std::vector<std::string> parts;
    std::size_t from = 0;
    for (std::size_t at = text.find('\0'); at != std::string::npos; at = text.find('\0', from)) {
        parts.push_back(text.substr(from, at - from));
        from = at + 1;
    }
    if (from < text.size())
        parts.push_back(text.substr(from));
    return parts;
}

std::vector<TStagedFile> StagedFiles(const std::vector<std::string> &names, std::string &error)
{
    // The path of the current folder from the top of the work tree, which
    // also tells whether there is a work tree at all.
    const TGitResult prefix = RunGit({"rev-parse", "--show-prefix"});
    if (prefix.Status != 0 || !prefix.Error.empty()) {
        error = GitFailure(prefix);
        return {};
    }
    std::vector<TStagedFile> files;
    if (!names.empty()) {
        // ":./NAME" is NAME relative to the current folder; an absolute name
        // is made relative to the top of the work tree.
        std::string top;
        for (const std::string &name : names) {
            if (name.empty() || name[0] != '/') {
                files.push_back({name, ":./" + name});
                continue;
            }
            if (top.empty()) {
                const TGitResult root = RunGit({"rev-parse", "--show-toplevel"});
                if (root.Status != 0 || !root.Error.empty()) {
                    error = GitFailure(root);
                    return {};
                }
                top = Trimmed(root.Out) + '/';
            }
            if (name.rfind(top, 0) != 0) {
                error = name + ": outside the repository";
                return {};
            }
            files.push_back({name, ":" + name.substr(top.size())});
        }
        return files;
    }
    // Against HEAD, or on an unborn branch against nothing, so that every
    // staged file then counts as added. Renames count as additions.
    const TGitResult listed = RunGit({"diff", "--cached", "--name-only", "--diff-filter=ACM", "--no-renames", "-z"});
    if (listed.Status != 0 || !listed.Error.empty()) {
        error = GitFailure(listed);
        return {};
    }
    for (const std::string &path : SplitAtNul(listed.Out))
        files.push_back({path, ":" + path});
    return files;
}
