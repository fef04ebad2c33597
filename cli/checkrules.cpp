#include "checkrules.h"

#include "configplaces.h"
#include "filenames.h"
#include "inifile.h"
#include "options.h"
#include "partialsettings.h"
#include "settingsfile.h"
#include "sysutils.h"

#include <QByteArray>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Why the file cannot be read ("No such file or directory", "Is a
// directory", ...); empty when it can.
std::string UnreadableReason(const QByteArray &native)
{
    const int handle = open(native.constData(), O_RDONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    if (handle < 0)
        return std::strerror(errno);
    struct stat st {};
    const int error = fstat(handle, &st) != 0 ? errno : S_ISDIR(st.st_mode) ? EISDIR : 0;
    close(handle);
    return error ? std::strerror(error) : std::string();
}

// The configuration file to read, or an empty name for the defaults of a
// file not yet created; sets error when the file cannot be read.
QString ConfigFileToRead(const TCliOptions &options, std::string &error)
{
    const QString name = options.ConfigFile ? FileNameFromNative(QByteArray::fromStdString(*options.ConfigFile))
                                            : ExistingConfigFile(ConfigPlaces());
    if (name.isEmpty())
        return name;
    const QByteArray native = NativeFileName(name);
    const std::string reason = native.isEmpty() ? std::strerror(errno) : UnreadableReason(native);
    if (!reason.empty())
        error = native.toStdString() + ": " + reason;
    return name;
}

} // namespace

std::vector<std::string> LoadCheckRules(const TCliOptions &options, TCheckRules &rules)
{
    std::string error;
    const QString file = ConfigFileToRead(options, error);
    if (!error.empty())
        return {error};
    TByteSet marked = DefaultMarkedBytes();
    TMarkingSettings settings;
    std::vector<std::string> errors;
    try {
        if (options.ConfigFile) {
            // A file of the user's own: it may hold only the keys it wants,
            // and each error names its line and key.
            TPartialSettings partial = ReadPartialSettings(file);
            marked = partial.MarkedBytes;
            settings = std::move(partial.Marking);
            errors = std::move(settings.Errors);
        } else if (!file.isEmpty()) {
            // The window's file, by the window's rules.
            marked = ReadMarkedBytes(file);
            settings = ReadMarkingSettings(file);
            errors = std::move(settings.Errors);
            // The window warns and marks only 0; a checker that passed
            // everything would hide the mistake, so the command line stops.
            if (marked.IsOnlyZero())
                errors.push_back(DisplayFileName(file).toStdString() + ": INI Error. Please delete sorvane.ini file");
        }
    } catch (const EIniFileException &e) {
        return {e.Message().toStdString()};
    }
    // Without a setting, each file is read in the mode it looks like.
    rules.Encoding = settings.EncodingGiven ? settings.Encoding : TEncoding::Auto;
    rules.EncodingGiven = settings.EncodingGiven;
    rules.MarkedBytes = marked;
    rules.Utf8.MarkedAscii = marked.AsciiPart();
    rules.Utf8.Classes = options.Mark.value_or(settings.Mark);
    rules.ClassesGiven = options.Mark.has_value() || settings.MarkGiven;
    rules.Utf8.Allow = std::move(settings.Allow);
    rules.Substitutions = std::make_shared<const TSubstitutions>(std::move(settings.Substitutions));
    // A bad line would make --fix do less than configured; --check does not
    // use the table.
    if (options.Action == TCliAction::Fix)
        errors.insert(errors.end(), settings.SubstitutionErrors.begin(), settings.SubstitutionErrors.end());
    return errors;
}
