#include "diffhunks.h"

#include <algorithm>
#include <charconv>

namespace {

// The number at text (from_chars), advancing text past it; 0 when none.
std::uint64_t TakeNumber(std::string_view &text)
{
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc())
        return 0;
    text.remove_prefix(std::size_t(end - text.data()));
    return value;
}

struct THunk {
    std::uint64_t OldCount = 0;
    std::uint64_t NewStart = 0;
    std::uint64_t NewCount = 0;
};

// "@@ -a[,b] +c[,d] @@"; false when the line is not one.
bool ParseHunkHeader(std::string_view line, THunk &hunk)
{
    if (line.substr(0, 4) != "@@ -")
        return false;
    line.remove_prefix(4);
    TakeNumber(line);
    hunk.OldCount = 1;
    if (!line.empty() && line[0] == ',') {
        line.remove_prefix(1);
        hunk.OldCount = TakeNumber(line);
    }
    if (line.substr(0, 2) != " +")
        return false;
    line.remove_prefix(2);
    hunk.NewStart = TakeNumber(line);
    hunk.NewCount = 1;
    if (!line.empty() && line[0] == ',') {
        line.remove_prefix(1);
        hunk.NewCount = TakeNumber(line);
    }
    return true;
}

// The path after the prefix ("b/"), quoted or not; empty for /dev/null.
// Git ends an unquoted name that holds a space with a TAB (a name holding
// a TAB itself is always quoted).
std::string NewSidePath(std::string_view text)
{
    if (!text.empty() && text.back() == '\t')
        text.remove_suffix(1);
    const std::string path = UnquoteGitPath(text);
    return path.rfind("b/", 0) == 0 ? path.substr(2) : std::string();
}

} // namespace

bool TChangedLines::Contains(std::uint64_t line) const
{
    if (All)
        return true;
    const auto after = std::upper_bound(Ranges.begin(), Ranges.end(), line,
                                        [](std::uint64_t value, const auto &range) { return value < range.first; });
    return after != Ranges.begin() && line <= std::prev(after)->second;
}

std::string UnquoteGitPath(std::string_view path)
{
    if (path.size() < 2 || path.front() != '"' || path.back() != '"')
        return std::string(path);
    path = path.substr(1, path.size() - 2);
    std::string text;
    for (std::size_t i = 0; i < path.size(); ++i) {
        if (path[i] != '\\' || i + 1 == path.size()) {
            text += path[i];
            continue;
        }
        const char c = path[++i];
        if (c >= '0' && c <= '7') {
            int value = 0;
            for (int n = 0; n < 3 && i < path.size() && path[i] >= '0' && path[i] <= '7'; ++n, ++i)
                value = value * 8 + (path[i] - '0');
            --i;
            text += char(value);
            continue;
        }
        switch (c) {
        case 'a': text += '\a'; break;
        case 'b': text += '\b'; break;
        case 't': text += '\t'; break;
        case 'n': text += '\n'; break;
        case 'v': text += '\v'; break;
        case 'f': text += '\f'; break;
        case 'r': text += '\r'; break;
        default: text += c; // \" and \\ stand for themselves
        }
    }
    return text;
}

std::map<std::string, TChangedLines> ParseDiffHunks(std::string_view diff)
{
    std::map<std::string, TChangedLines> files;
    TChangedLines *current = nullptr;
    // Lines of the hunk still to come: its content lines start with "+" or
    // "-" like headers can, so they are counted off rather than looked at.
    std::uint64_t inHunk = 0;
    while (!diff.empty()) {
        const std::size_t end = diff.find('\n');
        const std::string_view line = diff.substr(0, end);
        diff.remove_prefix(end == std::string_view::npos ? diff.size() : end + 1);
        if (inHunk > 0) {
            if (!line.empty() && line[0] != '\\')
                --inHunk;
            continue;
        }
        THunk hunk;
        if (line.substr(0, 11) == "diff --git ") {
            current = nullptr;
        } else if (line.substr(0, 4) == "+++ ") {
            const std::string path = NewSidePath(line.substr(4));
            current = path.empty() ? nullptr : &files[path];
        } else if (line.substr(0, 13) == "Binary files " && line.size() > 20
                   && line.substr(line.size() - 7) == " differ") {
            // "Binary files a/X and b/Y differ": no lines to tell, all count.
            const std::string_view names = line.substr(13, line.size() - 20);
            const std::size_t and_ = names.rfind(" and ");
            const std::string path = and_ == std::string_view::npos ? std::string() : NewSidePath(names.substr(and_ + 5));
            if (!path.empty())
                files[path].All = true;
        } else if (ParseHunkHeader(line, hunk)) {
            inHunk = hunk.OldCount + hunk.NewCount;
            if (current && hunk.NewCount > 0)
                current->Ranges.emplace_back(hunk.NewStart, hunk.NewStart + hunk.NewCount - 1);
        }
    }
    for (auto &[path, lines] : files)
        std::sort(lines.Ranges.begin(), lines.Ranges.end());
    return files;
}
