#include "checkrules.h"

#include "configuration.h"
#include "filenames.h"
#include "options.h"
#include "range.h"

#include <QFile>

namespace {

// The configuration file to read, or an empty name for the defaults of a
// file not yet created; sets error when the file cannot be read.
QString ConfigFileToRead(const TCliOptions &options, std::string &error)
{
    std::string path;
    if (options.ConfigFile) {
        path = *options.ConfigFile;
    } else {
        const QString located = ExistingConfigFile(ConfigPlaces());
        if (located.isEmpty())
            return located;
        path = QFile::encodeName(located).toStdString();
    }
    const std::string reason = UnreadableReason(path);
    const std::optional<QString> name = QtFileName(path);
    if (!reason.empty())
        error = path + ": " + reason;
    else if (!name)
        error = path + ": the name is not valid in the system's encoding";
    return name.value_or(QString());
}

} // namespace

std::string LoadCheckRules(const TCliOptions &options, TCheckRules &rules)
{
    std::string error;
    const QString file = ConfigFileToRead(options, error);
    if (!error.empty())
        return error;
    TRange marked;
    if (file.isEmpty())
        IncludeDefaultRanges(marked);
    else
        ReadMarkedBytes(marked, file);
    // The window warns and marks only 0; a checker that passes everything
    // would hide the mistake, so the command line stops here.
    if (marked.IsOnlyZero())
        return QFile::encodeName(file).toStdString() + ": INI Error. Please delete sorvane.ini file";
    rules.MarkedBytes = marked.Values();
    return {};
}
