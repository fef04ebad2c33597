/*
 * Picks the rules and encoding for each checked file. By default these are the run's own; when the
 * editorconfig lookup finds something, a per-file copy is adjusted from them. Relative names are
 * made absolute with the folder read at construction, then normalised. The lookup runs only when
 * some folder above holds an .editorconfig, and that check is cached per folder. The reference
 * returned for a file with found rules points at FFileRules, which the next such call overwrites.
 */
#include "filerules.h"

#include "editorconfig.h"
#include "options.h"

#include <algorithm>
#include <climits>
#include <unistd.h>

TFileRules::TFileRules(const TCheckRules &rules, std::optional<TEncoding> encoding)
    : FRules(rules), FEncoding(encoding)
{
    std::string folder(PATH_MAX, '\0');
    // If getcwd fails, FFolder stays empty and relative names get the run's rules. folder[1] is
    // NUL only for "/", which already ends in a slash.
    if (getcwd(folder.data(), folder.size()))
        FFolder = std::string(folder.c_str()) + (folder[1] ? "/" : "");
}

namespace {

// The absolute path with "." and ".." taken out, as the editorconfig
// library reads paths.
std::string NormalPath(const std::string &path)
{
    std::string normal;
    // Starts past the leading "/". For example, "/a/./b/../c" yields "/a/c", and ".." at the root
    // stays at the root.
    for (std::size_t from = 1; from <= path.size();) {
        const std::size_t end = std::min(path.find('/', from), path.size());
        const std::string_view part(path.data() + from, end - from);
        if (part == "..") {
            normal.resize(normal.empty() ? 0 : normal.rfind('/'));
        } else if (!part.empty() && part != ".") {
            normal += '/';
            normal += part;
        }
        from = end + 1;
    }
    return normal.empty() ? "/" : normal;
}

} // namespace

bool TFileRules::AnyEditorConfigAbove(const std::string &folder)
{
    const auto known = FEditorConfigAbove.find(folder);
    if (known != FEditorConfigAbove.end())
        return known->second;
    bool any = access((folder + "/.editorconfig").c_str(), F_OK) == 0;
    // The root is "", so the recursion stops there; every folder visited on the way up is cached
    // as well.
    if (!any && !folder.empty())
        any = AnyEditorConfigAbove(folder.substr(0, folder.rfind('/')));
    FEditorConfigAbove.emplace(folder, any);
    return any;
}

const TCheckRules &TFileRules::For(const std::string &file, TEncoding &encoding, std::string &error)
{
    encoding = FEncoding.value_or(FRules.Encoding);
    if (file == StandardInputName || (file[0] != '/' && FFolder.empty()))
        return FRules;
    const std::string path = NormalPath(file[0] == '/' ? file : FFolder + file);
    if (!AnyEditorConfigAbove(path.substr(0, path.rfind('/'))))
        return FRules;
    const TEditorConfigRules found = LookUpEditorConfig(path);
    error = found.Error;
    if (!found.Any)
        return FRules;
    if (!FEncoding && !FRules.EncodingGiven && found.Encoding)
        encoding = *found.Encoding;
    FFileRules = FRules;
    if (found.AllowTab) {
        FFileRules.MarkedBytes.Remove('\t');
        FFileRules.Utf8.MarkedAscii.Remove('\t');
    }
    for (const char32_t allowed : found.Allow)
        if (std::find(FFileRules.Utf8.Allow.begin(), FFileRules.Utf8.Allow.end(), allowed) == FFileRules.Utf8.Allow.end())
            FFileRules.Utf8.Allow.push_back(allowed);
    if (found.Mark && !FRules.ClassesGiven)
        FFileRules.Utf8.Classes = *found.Mark;
    if (found.EndOfLine)
        FFileRules.EndOfLine = *found.EndOfLine;
    return FFileRules;
}
