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
    if (getcwd(folder.data(), folder.size()))
        FFolder = std::string(folder.c_str()) + (folder[1] ? "/" : "");
}

const TCheckRules &TFileRules::For(const std::string &file, TEncoding &encoding, std::string &error)
{
    encoding = FEncoding.value_or(FRules.Encoding);
    if (file == StandardInputName || (file[0] != '/' && FFolder.empty()))
        return FRules;
    const TEditorConfigRules found = LookUpEditorConfig(file[0] == '/' ? file : FFolder + file);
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
    return FFileRules;
}
