#include "checkrules.h"

#include "configuration.h"
#include "filenames.h"
#include "inifile.h"
#include "options.h"
#include "range.h"

#include <QFile>

namespace {

const QString Section = QStringLiteral("Sorvane");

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

std::string Setting(const TIniFile &ini, const char *key)
{
    return ini.ReadString(Section, QLatin1String(key), QString()).toStdString();
}

// Takes a setting's value, or its error.
template <class T>
void Take(const TSettingValue<T> &setting, T &value, std::vector<std::string> &errors)
{
    value = setting.Value;
    if (!setting.Ok())
        errors.push_back(setting.Error);
}

void ReadSubstitutionTable(const QString &file, TCheckRules &rules, std::vector<std::string> &errors)
{
    TSubstitutionParse parse = ReadSubstitutions(file);
    rules.Substitutions = std::move(parse.Table);
    for (const TSubstitutionError &error : parse.Errors)
        errors.push_back(SubstitutionErrorText(QFile::encodeName(file).toStdString(), error));
}

void ReadUtf8Settings(const QString &file, TCheckRules &rules, std::vector<std::string> &errors)
{
    const TIniFile ini(file);
    const std::string name = QFile::encodeName(file).toStdString();
    Take(ParseEncodingSetting(Setting(ini, "Encoding"), name), rules.Encoding, errors);
    Take(ParseMarkAllNonAsciiSetting(Setting(ini, "MarkAllNonAscii"), name), rules.Utf8.MarkAllNonAscii, errors);
    Take(ParseAllowSetting(Setting(ini, "Allow"), name), rules.Utf8.Allow, errors);
}

} // namespace

std::vector<std::string> LoadCheckRules(const TCliOptions &options, TCheckRules &rules)
{
    std::string error;
    const QString file = ConfigFileToRead(options, error);
    if (!error.empty())
        return {error};
    TRange marked;
    std::vector<std::string> errors;
    if (file.isEmpty()) {
        IncludeDefaultRanges(marked);
    } else {
        ReadMarkedBytes(marked, file);
        ReadUtf8Settings(file, rules, errors);
    }
    // The window warns and marks only 0; a checker that passed everything
    // would hide the mistake, so the command line stops.
    if (marked.IsOnlyZero())
        errors.push_back(QFile::encodeName(file).toStdString() + ": INI Error. Please delete sorvane.ini file");
    rules.MarkedBytes = marked.Values();
    rules.Utf8.MarkedAscii = marked.Values();
    // A bad line would make --fix do less than configured; --check does not
    // use the table.
    if (options.Action == TCliAction::Fix)
        ReadSubstitutionTable(file, rules, errors);
    return errors;
}
