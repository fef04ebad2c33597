/*
 * Decides where sorvane.ini is read from and creates it with the default ranges when it is absent.
 * Paths come from TConfigPlaces, either the system's or a replacement stored in a function-local
 * static. The folder beside the executable is tried before the user's configuration folder.
 * ExistingConfigFile follows the same order but only looks, returning empty wherever
 * LocateConfigFile would write.
 */
#include "configplaces.h"

#include "inifile.h"
#include "settingskeys.h"
#include "sysutils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

std::optional<TConfigPlaces> &PlacesOverride()
{
    static std::optional<TConfigPlaces> places;
    return places;
}

} // namespace

TConfigPlaces SystemConfigPlaces()
{
    QString home = qEnvironmentVariable("XDG_CONFIG_HOME");
    // As the XDG base-directory rules require, a relative value is ignored like an empty one.
    if (home.isEmpty() || QDir::isRelativePath(home))
        home = QDir::homePath() + QStringLiteral("/.config");
    return {ParamStr0(), home};
}

TConfigPlaces ConfigPlaces()
{
    // value_or evaluates SystemConfigPlaces, reading the environment, even when a replacement is
    // set.
    return PlacesOverride().value_or(SystemConfigPlaces());
}

void SetConfigPlaces(std::optional<TConfigPlaces> places)
{
    PlacesOverride() = std::move(places);
}

QString ExecutableConfigFile(const TConfigPlaces &places)
{
    return ExtractFilePath(places.ExecutablePath) + SettingsKeys::FileName;
}

QString UserConfigFile(const TConfigPlaces &places)
{
    return places.UserConfigHome + QStringLiteral("/sorvane/") + SettingsKeys::FileName;
}

void WriteDefaultConfig(const QString &fileName)
{
    TIniFile ini(fileName);
    try {
        for (const SettingsKeys::TDefaultKey &entry : SettingsKeys::DefaultRanges)
            ini.WriteInteger(SettingsKeys::Section, QLatin1String(entry.Key), entry.Value);
    } catch (const EIniFileException &) {
        // Only a missing file is ever written, so whatever is there now is
        // an incomplete copy of ours: it would pass for a configuration.
        QFile::remove(fileName);
        throw;
    }
}

QString LocateConfigFile(const TConfigPlaces &places)
{
    const QString besideExecutable = ExecutableConfigFile(places);
    if (FileExists(besideExecutable))
        return besideExecutable;
    // A write failure here is swallowed so that the user folder is tried; a failure there
    // propagates.
    try {
        WriteDefaultConfig(besideExecutable);
        return besideExecutable;
    } catch (const EIniFileException &) {
        // An installed executable's folder is not the user's to write.
    }
    const QString userFile = UserConfigFile(places);
    if (!FileExists(userFile)) {
        QDir().mkpath(QFileInfo(userFile).path());
        WriteDefaultConfig(userFile);
    }
    return userFile;
}

QString ExistingConfigFile(const TConfigPlaces &places)
{
    const QString besideExecutable = ExecutableConfigFile(places);
    if (FileExists(besideExecutable))
        return besideExecutable;
    // A writable folder means LocateConfigFile would create the file there, so its defaults apply.
    if (QFileInfo(ExtractFilePath(besideExecutable)).isWritable())
        return QString();
    const QString userFile = UserConfigFile(places);
    return FileExists(userFile) ? userFile : QString();
}
