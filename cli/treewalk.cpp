/*
 * Turns the command line's names into the files to run on: a folder is walked in sorted order, and
 * any other name is passed on as given. The walk skips entries whose names start with a dot, and
 * everything but folders and regular files. It honours .gitignore (inside a git work tree) and
 * .ignore files as a stack of levels: first the work tree's .git/info/exclude and the ancestors'
 * files, then one level per walked folder that has rules, popped when that folder is done.
 * TWalkedFiles hands found files from the walk to other threads as they come.
 */
#include "treewalk.h"

#include "ignorerules.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool ReadSmallFile(const std::string &path, std::string &text)
{
    // O_NONBLOCK keeps a FIFO with an ignore file's name from blocking the open; anything that is
    // not a regular file is refused afterwards.
    const int handle = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (handle < 0)
        return false;
    struct stat st {};
    if (fstat(handle, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(handle);
        return false;
    }
    char buffer[16384];
    for (;;) {
        const ssize_t got = read(handle, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        // Stops at the end or at a read error, keeping what was read so far.
        if (got <= 0)
            break;
        text.append(buffer, std::size_t(got));
    }
    close(handle);
    return true;
}

bool Exists(const std::string &path)
{
    struct stat st {};
    // lstat: a .git that is a file or a link counts too.
    return lstat(path.c_str(), &st) == 0;
}

// The rules of one folder's ignore files, judged with paths relative to
// that folder: Prefix, then the walked path after its first BaseLength
// bytes.
struct TIgnoreLevel {
    std::string Prefix;
    std::size_t BaseLength = 0;
    std::vector<TIgnoreRules> Rules; // in rising precedence
};

class TWalker {
public:
    TWalker(const std::function<void(TRunFile)> &found, std::vector<std::string> &errors) : FFound(found), FErrors(errors) {}

    void Walk(const std::string &given)
    {
        std::string root = given;
        // A given name of "proj" walks "proj/", so every path found starts with it.
        if (root.back() != '/')
            root += '/';
        FLevels.clear();
        FInRepository = false;
        AddAncestors(given, root.size());
        WalkFolder(root);
    }

private:
    // The ignore rules that the folders from the work tree's top down to
    // the given folder's parent hold for it (the walk reads the given
    // folder's own), below them .git/info/exclude.
    void AddAncestors(const std::string &given, std::size_t baseLength)
    {
        char resolved[PATH_MAX];
        if (!realpath(given.c_str(), resolved))
            return;
        const std::string real = resolved;
        std::vector<std::string> above; // from the given folder up to the top
        std::string folder = real;
        // From the resolved folder upwards, the first folder holding .git is the work tree's top;
        // each folder passed on the way up is kept in above, with the top last.
        while (!Exists(folder + (folder == "/" ? ".git" : "/.git"))) {
            if (folder == "/")
                return; // not in a git work tree
            const std::size_t slash = folder.rfind('/');
            folder = slash == 0 ? "/" : folder.substr(0, slash);
            above.push_back(folder);
        }
        FInRepository = true;
        const std::string &top = folder;
        const auto slashed = [](const std::string &path) { return path == "/" ? path : path + "/"; };
        // The given folder's path relative to an ancestor, with a "/".
        const auto relativeTo = [&](const std::string &ancestor) {
            // With the given folder "/w/proj" and top "/w", this gives "proj/"; for the top itself
            // it gives nothing.
            return real == ancestor ? std::string() : real.substr(slashed(ancestor).size()) + "/";
        };
        // The exclude file is judged from the top and has the least precedence, so it goes first
        // on the stack.
        TIgnoreLevel exclude{relativeTo(top), baseLength, {}};
        if (std::string text; ReadSmallFile(slashed(top) + ".git/info/exclude", text))
            exclude.Rules.emplace_back(text);
        if (!exclude.Rules.empty() && !exclude.Rules.back().Empty())
            FLevels.push_back(std::move(exclude));
        // From the top down, each ancestor's rules see walked paths relative to that ancestor:
        // with Prefix "proj/" and BaseLength 5, "proj/a/b.c" is judged as "proj/a/b.c" from /w.
        for (auto ancestor = above.rbegin(); ancestor != above.rend(); ++ancestor) {
            TIgnoreLevel level{relativeTo(*ancestor), baseLength, {}};
            LoadRules(slashed(*ancestor), level);
            if (!level.Rules.empty())
                FLevels.push_back(std::move(level));
        }
    }

    void LoadRules(const std::string &folder, TIgnoreLevel &level)
    {
        std::string text;
        // .gitignore counts only inside a work tree; .ignore always counts and is loaded after it,
        // so it wins over .gitignore.
        if (FInRepository && ReadSmallFile(folder + ".gitignore", text))
            level.Rules.emplace_back(text);
        text.clear();
        if (ReadSmallFile(folder + ".ignore", text))
            level.Rules.emplace_back(text);
        std::erase_if(level.Rules, [](const TIgnoreRules &rules) { return rules.Empty(); });
    }

    bool Ignored(const std::string &path, std::size_t nameStart, bool folder) const
    {
        const std::string_view name = std::string_view(path).substr(nameStart);
        // The innermost level is asked first, and within it the last rules; the first rule with a
        // verdict decides, and a path no rule speaks of is kept.
        for (auto level = FLevels.rbegin(); level != FLevels.rend(); ++level) {
            std::string relative;
            std::string_view inside = std::string_view(path).substr(level->BaseLength);
            if (!level->Prefix.empty()) {
                relative = level->Prefix;
                relative += inside;
                inside = relative;
            }
            for (auto rules = level->Rules.rbegin(); rules != level->Rules.rend(); ++rules) {
                const TIgnoreRules::TVerdict verdict = rules->Judge(inside, name, folder);
                if (verdict != TIgnoreRules::TVerdict::None)
                    return verdict == TIgnoreRules::TVerdict::Ignored;
            }
        }
        return false;
    }

    // folder ends with "/".
    void WalkFolder(const std::string &folder)
    {
        DIR *dir = opendir(folder.c_str());
        if (!dir) {
            FErrors.push_back(folder.substr(0, folder.size() - 1) + ": " + std::strerror(errno));
            return;
        }
        struct TEntry {
            std::string Name;
            unsigned char Type;
        };
        std::vector<TEntry> entries;
        bool hasIgnoreFile = false;
        while (const dirent *entry = readdir(dir)) {
            // Hidden entries, . and .. among them, are never walked or passed on; the loop only
            // notes whether an ignore file is among them.
            if (entry->d_name[0] == '.') {
                hasIgnoreFile = hasIgnoreFile || std::strcmp(entry->d_name, ".gitignore") == 0
                                || std::strcmp(entry->d_name, ".ignore") == 0;
                continue;
            }
            entries.push_back({entry->d_name, entry->d_type});
        }
        closedir(dir);
        // Sorted by bytes so the files come out in the same order on every run.
        std::sort(entries.begin(), entries.end(),
                  [](const TEntry &a, const TEntry &b) { return a.Name < b.Name; });
        TIgnoreLevel level;
        if (hasIgnoreFile) {
            level.BaseLength = folder.size();
            LoadRules(folder, level);
        }
        const bool pushed = !level.Rules.empty();
        if (pushed)
            FLevels.push_back(std::move(level));
        std::string path = folder;
        for (const TEntry &entry : entries) {
            path.resize(folder.size());
            path += entry.Name;
            unsigned char type = entry.Type;
            // When the file system gives no type, lstat is asked instead; an entry that cannot be
            // stat'ed is skipped, and a link or any other type is never followed.
            if (type == DT_UNKNOWN) {
                struct stat st {};
                if (lstat(path.c_str(), &st) != 0)
                    continue;
                type = S_ISDIR(st.st_mode) ? DT_DIR : S_ISREG(st.st_mode) ? DT_REG : DT_LNK;
            }
            if (type == DT_DIR) {
                if (!Ignored(path, folder.size(), true))
                    WalkFolder(path + '/');
            } else if (type == DT_REG) {
                if (!Ignored(path, folder.size(), false))
                    FFound({path, true});
            }
        }
        // The folder's rules apply only below it, so they are popped before its siblings are
        // walked.
        if (pushed)
            FLevels.pop_back();
    }

    const std::function<void(TRunFile)> &FFound;
    std::vector<std::string> &FErrors;
    std::vector<TIgnoreLevel> FLevels;
    bool FInRepository = false;
};

bool IsFolder(const std::string &path)
{
    struct stat st {};
    // "-" is standard input and never a folder; stat follows links, so a given link to a folder is
    // walked.
    return path != "-" && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

} // namespace

void ExpandRunFiles(const std::vector<std::string> &given, std::vector<std::string> &errors,
                    const std::function<void(TRunFile)> &found)
{
    TWalker walker(found, errors);
    for (const std::string &name : given) {
        if (IsFolder(name))
            walker.Walk(name);
        else
            found({name, false});
    }
}

std::vector<TRunFile> ExpandRunFiles(const std::vector<std::string> &given, std::vector<std::string> &errors)
{
    std::vector<TRunFile> files;
    files.reserve(given.size());
    ExpandRunFiles(given, errors, [&](TRunFile file) { files.push_back(std::move(file)); });
    return files;
}

bool AnyFolder(const std::vector<std::string> &given)
{
    return std::any_of(given.begin(), given.end(), IsFolder);
}

void TWalkedFiles::Add(TRunFile file)
{
    std::lock_guard lock(FMutex);
    FFiles.push_back(std::move(file));
    FChanged.notify_all();
}

void TWalkedFiles::Close()
{
    std::lock_guard lock(FMutex);
    FClosed = true;
    FChanged.notify_all();
}

bool TWalkedFiles::Exists(std::size_t index)
{
    std::unique_lock lock(FMutex);
    // Blocks until the walk has found the file at index or has been closed; false then means the
    // list ended before reaching it.
    FChanged.wait(lock, [&] { return FClosed || index < FFiles.size(); });
    return index < FFiles.size();
}

const TRunFile &TWalkedFiles::At(std::size_t index)
{
    std::lock_guard lock(FMutex);
    return FFiles[index];
}
