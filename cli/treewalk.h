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

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

struct TRunFile {
    std::string Path;
    // Found by a walk rather than given: skipped when it looks binary.
    bool Walked = false;
};

// The files for the given names, handed to found one by one as the walk
// finds them; a folder that cannot be read adds its name and reason to
// errors ("src/private: Permission denied").
void ExpandRunFiles(const std::vector<std::string> &given, std::vector<std::string> &errors,
                    const std::function<void(TRunFile)> &found);
// The same, gathered.
std::vector<TRunFile> ExpandRunFiles(const std::vector<std::string> &given, std::vector<std::string> &errors);
// Whether any of the names is a folder (that a walk would expand).
bool AnyFolder(const std::vector<std::string> &given);

// The files a walk on another thread has found so far, for the jobs that
// check them meanwhile.
class TWalkedFiles {
public:
    void Add(TRunFile file);
    // No file comes after those added.
    void Close();
    // Whether there is a file of that index, waiting until the walk can
    // tell.
    bool Exists(std::size_t index);
    // The file of an index that Exists said is there.
    const TRunFile &At(std::size_t index);

private:
    std::mutex FMutex;
    std::condition_variable FChanged;
    std::deque<TRunFile> FFiles; // a deque: the files never move
    bool FClosed = false;
};
