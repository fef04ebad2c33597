#include "indexedfiles.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_set>

namespace {

// The paths an index lists, and those of them that are submodules.
struct TIndexPaths {
    std::unordered_set<std::string> Files;
    std::unordered_set<std::string> Submodules;
};

std::optional<std::string> ReadFile(const std::string &path)
{
    const int handle = open(path.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    if (handle < 0)
        return std::nullopt;
    struct stat st {};
    std::string data;
    if (fstat(handle, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(handle);
        return std::nullopt;
    }
    data.resize(std::size_t(st.st_size));
    std::size_t got = 0;
    while (got < data.size()) {
        const ssize_t part = read(handle, data.data() + got, data.size() - got);
        if (part < 0 && errno == EINTR)
            continue;
        if (part <= 0)
            break;
        got += std::size_t(part);
    }
    close(handle);
    if (got != data.size())
        return std::nullopt;
    return data;
}

std::uint32_t BigEndian32(const std::string &data, std::size_t at)
{
    const auto *bytes = reinterpret_cast<const std::uint8_t *>(data.data() + at);
    return std::uint32_t(bytes[0]) << 24 | std::uint32_t(bytes[1]) << 16 | std::uint32_t(bytes[2]) << 8 | bytes[3];
}

// The paths of the index file, in versions 2 to 4 with SHA-1 names; nothing
// when any entry does not read as one (another hash, a sparse index's
// folder entries, a damaged file).
std::optional<TIndexPaths> ReadIndexPaths(const std::string &file)
{
    const std::optional<std::string> data = ReadFile(file);
    constexpr std::size_t Header = 12, Fixed = 62; // up to the flags, with a 20-byte name
    if (!data || data->size() < Header || data->compare(0, 4, "DIRC") != 0)
        return std::nullopt;
    const std::uint32_t version = BigEndian32(*data, 4);
    const std::uint32_t count = BigEndian32(*data, 8);
    if (version < 2 || version > 4)
        return std::nullopt;
    TIndexPaths paths;
    std::string path;
    std::size_t at = Header;
    for (std::uint32_t entry = 0; entry < count; ++entry) {
        if (data->size() < at + Fixed)
            return std::nullopt;
        const std::uint32_t mode = BigEndian32(*data, at + 24);
        const auto flags = std::uint16_t(std::uint8_t((*data)[at + 60]) << 8 | std::uint8_t((*data)[at + 61]));
        std::size_t name = at + Fixed + ((flags & 0x4000) && version >= 3 ? 2 : 0);
        if (mode != 0100644 && mode != 0100755 && mode != 0120000 && mode != 0160000)
            return std::nullopt;
        if (version == 4) {
            // The bytes of the path before dropped from its end, then the
            // rest of it.
            std::size_t drop = 0;
            for (int shift = 0;; shift += 7) {
                if (name >= data->size() || shift > 28)
                    return std::nullopt;
                const auto byte = std::uint8_t((*data)[name++]);
                drop = (drop << 7) | (byte & 0x7F);
                if (!(byte & 0x80))
                    break;
                ++drop;
            }
            const std::size_t end = data->find('\0', name);
            if (drop > path.size() || end == std::string::npos)
                return std::nullopt;
            path.erase(path.size() - drop);
            path.append(*data, name, end - name);
            at = end + 1;
        } else {
            const std::size_t end = data->find('\0', name);
            if (end == std::string::npos)
                return std::nullopt;
            path.assign(*data, name, end - name);
            // Entries are padded with NULs to a multiple of eight bytes.
            at += (end - at + 8) & ~std::size_t(7);
        }
        if (path.empty() || at > data->size())
            return std::nullopt;
        if (mode == 0160000)
            paths.Submodules.insert(path);
        paths.Files.insert(path);
    }
    return paths;
}

// Whether every file below folder (relative path rel, "" or ending in "/")
// is listed; see IndexListsAll.
bool ListsFolder(const std::string &top, const std::string &rel, const TIndexPaths &index)
{
    const std::string folder = rel.empty() ? top : top + "/" + rel.substr(0, rel.size() - 1);
    DIR *dir = opendir(folder.c_str());
    if (!dir)
        return false;
    bool all = true;
    while (all) {
        errno = 0;
        const dirent *entry = readdir(dir);
        if (!entry) {
            all = errno == 0;
            break;
        }
        const char *name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
            continue;
        // The top's own repository is not walked; one further down is
        // another repository (submodules are not entered).
        if (std::strcmp(name, ".git") == 0) {
            all = rel.empty();
            continue;
        }
        const std::string path = rel + name;
        unsigned char type = entry->d_type;
        if (type == DT_UNKNOWN) {
            struct stat st {};
            if (lstat((top + "/" + path).c_str(), &st) != 0) {
                all = false;
                break;
            }
            type = S_ISDIR(st.st_mode) ? DT_DIR : DT_REG;
        }
        if (type != DT_DIR)
            all = index.Files.count(path) > 0;
        else if (index.Submodules.count(path) == 0)
            all = ListsFolder(top, path + "/", index);
    }
    closedir(dir);
    return all;
}

} // namespace

bool IndexListsAll(const TWorkTreePlace &place, const std::vector<std::string> &paths)
{
    if (std::getenv("GIT_INDEX_FILE"))
        return false;
    const std::optional<TIndexPaths> index = ReadIndexPaths(place.GitDir + "/index");
    if (!index)
        return false;
    if (paths.empty())
        return ListsFolder(place.Top, {}, *index);
    for (const std::string &path : paths)
        if (index->Files.count(path) == 0)
            return false;
    return true;
}
