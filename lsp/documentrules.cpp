/*
 * Loads the server's rules once and gives each document its own. When nothing could be read, it
 * falls back to the built-in marked bytes and substitutions. A document with a local absolute path
 * gets TFileRules in UTF-8 mode; any other document keeps the server's rules.
 */
#include "documentrules.h"

#include "filenames.h"
#include "filerules.h"
#include "options.h"
#include "settingsfile.h"
#include "substitutions.h"

#include <QUrl>

TCheckRules LoadServerRules(const TCliOptions &options, std::vector<std::string> &errors)
{
    TCheckRules rules;
    errors = LoadCheckRules(options, rules);
    // An empty substitution table together with an empty byte set is taken as nothing read. The
    // ASCII part is copied into Utf8 as well, so that both views of the marked bytes agree.
    if (rules.Substitutions->CodePoints.empty() && rules.MarkedBytes == TByteSet{}) {
        // The file could not be read at all: the defaults it would hold.
        rules.MarkedBytes = DefaultMarkedBytes();
        rules.Utf8.MarkedAscii = rules.MarkedBytes.AsciiPart();
        rules.Substitutions = std::make_shared<const TSubstitutions>(DefaultSubstitutions());
    }
    return rules;
}

std::string DocumentPath(const QString &uri)
{
    const QUrl url(uri);
    if (!url.isLocalFile())
        return {};
    return NativeFileName(FileNameFromUrl(url)).toStdString();
}

TCheckRules DocumentRules(const TCheckRules &serverRules, const QString &uri, std::string &error)
{
    const std::string path = DocumentPath(uri);
    // An empty or relative path (an unsaved buffer, say) has no .editorconfig files to look up.
    if (path.empty() || path[0] != '/')
        return serverRules;
    TFileRules files(serverRules, TEncoding::Utf8);
    TEncoding encoding = TEncoding::Utf8;
    return files.For(path, encoding, error);
}
