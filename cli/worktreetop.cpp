#include "worktreetop.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// git's variables that name the repository or the work tree elsewhere,
// bound the search for them, or bring configuration that might.
constexpr const char *MovingVariables[] = {
    "GIT_DIR",           "GIT_WORK_TREE",           "GIT_COMMON_DIR",          "GIT_CEILING_DIRECTORIES",
    "GIT_DISCOVERY_ACROSS_FILESYSTEM", "GIT_OBJECT_DIRECTORY", "GIT_IMPLICIT_WORK_TREE", "GIT_CONFIG",
    "GIT_CONFIG_PARAMETERS", "GIT_CONFIG_COUNT",
};

bool IsKind(const std::string &path, mode_t kind)
{
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && (st.st_mode & S_IFMT) == kind;
}

// The file's bytes, at most limit of them; nothing when it cannot be read.
std::optional<std::string> ReadSmallFile(const std::string &path, std::size_t limit = 1 << 16)
{
    const int handle = open(path.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    if (handle < 0)
        return std::nullopt;
    std::string text;
    char buffer[4096];
    for (;;) {
        const ssize_t got = read(handle, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0 || text.size() + std::size_t(got) > limit) {
            close(handle);
            return got == 0 ? std::optional<std::string>(std::move(text)) : std::nullopt;
        }
        text.append(buffer, std::size_t(got));
    }
}

std::string_view Trimmed(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' || text.back() == '\n'))
        text.remove_suffix(1);
    return text;
}

std::string Lower(std::string_view text)
{
    std::string lower(text);
    for (char &c : lower)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return lower;
}

// Whether a repository's configuration file (missing is fine) leaves its
// work tree where its ".git" is: no core.worktree, no core.bare that is
// not false, nothing included from elsewhere, and nothing written in a way
// this reading is not sure of.
bool PlainConfig(const std::string &path)
{
    if (!IsKind(path, S_IFREG))
        return access(path.c_str(), F_OK) != 0 && errno == ENOENT;
    const std::optional<std::string> text = ReadSmallFile(path);
    if (!text)
        return false;
    std::string section;
    std::size_t from = 0;
    while (from < text->size()) {
        const std::size_t end = std::min(text->find('\n', from), text->size());
        std::string_view line = Trimmed(std::string_view(*text).substr(from, end - from));
        from = end + 1;
        if (line.empty() || line.front() == '#' || line.front() == ';')
            continue;
        if (line.front() == '[') {
            const std::size_t close = line.find(']');
            // A key after the header on the same line, or a header that is
            // not closed: left to git.
            if (close == std::string_view::npos || !Trimmed(line.substr(close + 1)).empty())
                return false;
            const std::string_view header = line.substr(1, close - 1);
            section = Lower(Trimmed(header.substr(0, header.find_first_of(" \t\""))));
            if (section.rfind("include", 0) == 0) // include, includeIf
                return false;
            continue;
        }
        if (section != "core")
            continue;
        const std::size_t equals = line.find('=');
        const std::string key = Lower(Trimmed(line.substr(0, equals)));
        const std::string value = equals == std::string_view::npos ? "true" : Lower(Trimmed(line.substr(equals + 1)));
        if (key == "worktree")
            return false;
        if (key == "bare" && value != "false" && value != "no" && value != "off" && value != "0")
            return false;
    }
    return true;
}

// The folder a path names relative to base, unless it is absolute.
std::string Resolved(const std::string &base, std::string_view path)
{
    return !path.empty() && path.front() == '/' ? std::string(path) : base + "/" + std::string(path);
}

// Whether gitDir is a repository of the plain kind (see PlainConfig), with
// the parts git looks for: HEAD, and objects and refs in the folder shared
// by its work trees.
bool PlainRepository(const std::string &gitDir)
{
    std::string common = gitDir;
    const std::string commonFile = gitDir + "/commondir";
    if (IsKind(commonFile, S_IFREG)) {
        const std::optional<std::string> named = ReadSmallFile(commonFile, 4096);
        if (!named || Trimmed(*named).empty())
            return false;
        common = Resolved(gitDir, Trimmed(*named));
    }
    return IsKind(gitDir + "/HEAD", S_IFREG) && IsKind(common + "/objects", S_IFDIR)
           && IsKind(common + "/refs", S_IFDIR) && PlainConfig(gitDir + "/config")
           && PlainConfig(gitDir + "/config.worktree")
           && (common == gitDir || (PlainConfig(common + "/config") && PlainConfig(common + "/config.worktree")));
}

// The repository a ".git" file points to ("gitdir: PATH", relative to the
// folder holding the file); empty when it does not say so plainly.
std::string PointedRepository(const std::string &file, const std::string &folder)
{
    const std::optional<std::string> text = ReadSmallFile(file, 4096);
    constexpr std::string_view Key = "gitdir: ";
    if (!text || text->rfind(Key, 0) != 0)
        return {};
    const std::string_view path = Trimmed(std::string_view(*text).substr(Key.size()));
    if (path.empty() || path.find('\n') != std::string_view::npos)
        return {};
    return Resolved(folder, path);
}

std::string Parent(const std::string &folder)
{
    const std::size_t slash = folder.rfind('/');
    return slash == 0 ? std::string("/") : folder.substr(0, slash);
}

} // namespace

std::optional<TWorkTreePlace> FindWorkTreeTop(const std::string &folder)
{
    for (const char *name : MovingVariables)
        if (std::getenv(name))
            return std::nullopt;
    if (folder.empty() || folder.front() != '/')
        return std::nullopt;
    std::string at = folder;
    while (at.size() > 1 && at.back() == '/')
        at.pop_back();
    struct stat here {};
    if (stat(at.c_str(), &here) != 0)
        return std::nullopt;
    std::string gitDir;
    for (;;) {
        // Inside a repository's own folder, ".git" or bare, git answers
        // otherwise.
        if ((at.size() >= 5 && at.compare(at.size() - 5, 5, "/.git") == 0)
            || (IsKind(at + "/HEAD", S_IFREG) && IsKind(at + "/objects", S_IFDIR)))
            return std::nullopt;
        const std::string dotGit = (at == "/" ? std::string() : at) + "/.git";
        struct stat st {};
        if (lstat(dotGit.c_str(), &st) == 0) {
            gitDir = S_ISDIR(st.st_mode) ? dotGit : S_ISREG(st.st_mode) ? PointedRepository(dotGit, at) : std::string();
            if (gitDir.empty() || !PlainRepository(gitDir))
                return std::nullopt;
            break;
        }
        if (errno != ENOENT && errno != ENOTDIR)
            return std::nullopt;
        if (at == "/")
            return std::nullopt;
        // git stops at the edge of the file system it started in.
        const std::string parent = Parent(at);
        struct stat above {};
        if (stat(parent.c_str(), &above) != 0 || above.st_dev != here.st_dev)
            return std::nullopt;
        at = parent;
    }
    TWorkTreePlace place;
    place.Top = at;
    place.GitDir = gitDir;
    std::string rest = folder.substr(std::min(folder.size(), at == "/" ? std::size_t(1) : at.size() + 1));
    while (!rest.empty() && rest.back() == '/')
        rest.pop_back();
    place.Prefix = rest.empty() ? rest : rest + "/";
    return place;
}

std::string CurrentFolder()
{
    std::vector<char> buffer(4096);
    while (!getcwd(buffer.data(), buffer.size())) {
        if (errno != ERANGE)
            return {};
        buffer.resize(buffer.size() * 2);
    }
    return buffer.data();
}
