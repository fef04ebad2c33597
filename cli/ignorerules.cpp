#include "ignorerules.h"

namespace {

bool HasGlob(std::string_view text)
{
    // A backslash counts as a glob too, so an escaped line goes to the general matcher, which
    // handles the escape.
    return text.find_first_of("*?[\\") != std::string_view::npos;
}

// Matches a class "[...]" starting at pattern[0] against c; sets length to
// the class's length, or 0 when it is not closed (then "[" is itself).
bool ClassMatches(std::string_view pattern, char c, std::size_t &length)
{
    std::size_t i = 1;
    // "!" or "^" negates. A "]" at the start of the class is a member, not its end: "[]a]" matches
    // "]" or "a".
    const bool negated = i < pattern.size() && (pattern[i] == '!' || pattern[i] == '^');
    if (negated)
        ++i;
    bool matched = false;
    bool first = true;
    for (; i < pattern.size(); ++i) {
        char low = pattern[i];
        if (low == ']' && !first) {
            length = i + 1;
            // Even a negated class never matches "/", so "[!a]" cannot cross into another folder.
            return matched != negated && c != '/';
        }
        first = false;
        if (low == '\\' && i + 1 < pattern.size())
            low = pattern[++i];
        char high = low;
        // A range needs a character after "-" that is not "]": "[a-]" holds just "a" and "-".
        if (i + 2 < pattern.size() && pattern[i + 1] == '-' && pattern[i + 2] != ']') {
            i += 2;
            high = pattern[i];
            if (high == '\\' && i + 1 < pattern.size())
                high = pattern[++i];
        }
        // Bytes are compared as unsigned, so bytes above 0x7F sort after ASCII in ranges.
        if (static_cast<unsigned char>(c) >= static_cast<unsigned char>(low)
            && static_cast<unsigned char>(c) <= static_cast<unsigned char>(high))
            matched = true;
    }
    length = 0;
    return false;
}

} // namespace

bool GlobMatches(std::string_view pattern, std::string_view text)
{
    std::size_t p = 0;
    std::size_t t = 0;
    // Where the last "*" stood, to try it on one more character when what
    // follows it fails.
    std::size_t starPattern = std::string_view::npos;
    std::size_t starText = 0;
    while (t < text.size() || p < pattern.size()) {
        if (p < pattern.size()) {
            const char c = pattern[p];
            if (c == '*' && p + 1 < pattern.size() && pattern[p + 1] == '*'
                && (p == 0 || pattern[p - 1] == '/')
                && (p + 2 == pattern.size() || pattern[p + 2] == '/')) {
                // "**" between slashes or at an end: any number of folders.
                const std::string_view rest = pattern.substr(std::min(p + 3, pattern.size()));
                // A trailing "**" matches whatever is left of the text.
                if (p + 2 == pattern.size())
                    return true;
                // "**/" also matches no folder at all.
                for (std::size_t from = t;; ) {
                    if (GlobMatches(rest, text.substr(from)))
                        return true;
                    from = text.find('/', from);
                    if (from == std::string_view::npos)
                        return false;
                    ++from;
                }
            }
            if (c == '*') {
                // The "*" first takes no characters; a later mismatch widens it one character at a
                // time.
                starPattern = p++;
                starText = t;
                continue;
            }
            if (t < text.size()) {
                std::size_t length = 1;
                bool matched;
                if (c == '?')
                    matched = text[t] != '/';
                else if (c == '[') {
                    // A "[" that opens no class is itself.
                    matched = ClassMatches(pattern.substr(p), text[t], length);
                    if (length == 0)
                        matched = text[t] == '[', length = 1;
                } else if (c == '\\' && p + 1 < pattern.size())
                    matched = pattern[p + 1] == text[t], length = 2;
                else
                    matched = c == text[t], length = 1;
                if (matched) {
                    p += length;
                    ++t;
                    continue;
                }
            }
        }
        // A mismatch: the last "*" takes one more character, never a "/".
        if (starPattern == std::string_view::npos || starText >= text.size() || text[starText] == '/')
            return false;
        p = starPattern + 1;
        t = ++starText;
    }
    return true;
}

TIgnoreRules::TIgnoreRules(std::string_view text)
{
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        // Trailing blanks go, unless a "\" keeps the last one.
        while (!line.empty() && line.back() == ' ' && !(line.size() >= 2 && line[line.size() - 2] == '\\'))
            line.remove_suffix(1);
        if (line.empty() || line.front() == '#')
            continue;
        TPattern pattern;
        if (line.front() == '!') {
            pattern.Negated = true;
            line.remove_prefix(1);
        } else if (line.size() >= 2 && line[0] == '\\' && (line[1] == '!' || line[1] == '#')) {
            line.remove_prefix(1);
        }
        if (!line.empty() && line.back() == '/') {
            pattern.FolderOnly = true;
            line.remove_suffix(1);
        }
        // Tested after the trailing "/" goes but before the leading one does: "doc/" is
        // unanchored, while "/doc" and "a/b" are anchored.
        pattern.Anchored = line.find('/') != std::string_view::npos;
        if (!line.empty() && line.front() == '/')
            line.remove_prefix(1);
        // A line that was only "/" or "!" is dropped here.
        if (line.empty())
            continue;
        pattern.Text = std::string(line);
        if (!pattern.Anchored && !HasGlob(line))
            pattern.Kind = TKind::Literal;
        else if (!pattern.Anchored && line.size() > 1 && line[0] == '*' && !HasGlob(line.substr(1)))
            pattern.Kind = TKind::Suffix, pattern.Text.erase(0, 1);
        FPatterns.push_back(std::move(pattern));
    }
}

TIgnoreRules::TVerdict TIgnoreRules::Judge(std::string_view relative, std::string_view name, bool folder) const
{
    for (auto pattern = FPatterns.rbegin(); pattern != FPatterns.rend(); ++pattern) {
        if (pattern->FolderOnly && !folder)
            continue;
        bool matched;
        switch (pattern->Kind) {
        case TKind::Literal: matched = name == pattern->Text; break;
        // Literal and suffix patterns are compared with the last name only: "x.txt" ends with
        // ".txt".
        case TKind::Suffix: matched = name.size() >= pattern->Text.size() && name.ends_with(pattern->Text); break;
        default: matched = GlobMatches(pattern->Text, pattern->Anchored ? relative : name); break;
        }
        if (matched)
            return pattern->Negated ? TVerdict::Included : TVerdict::Ignored;
    }
    return TVerdict::None;
}
