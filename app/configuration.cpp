#include "configuration.h"

#include "dialogs.h"
#include "inifile.h"
#include "range.h"
#include "sysutils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdint>
#include <functional>

namespace {

const QString Section = QStringLiteral("Sorvane");
const QString FileName = QStringLiteral("sorvane.ini");
constexpr int RangeCount = 10;

struct TDefaultKey {
    const char *Key;
    int Value;
};

// The defaults, in the order they are written.
constexpr TDefaultKey Defaults[] = {
    {"Range1Start", 0},    {"Range1End", 9},
    {"Range2Start", 11},   {"Range2End", 12},
    {"Range3Start", 14},   {"Range3End", 31},
    {"Range4Start", 127},  {"Range4End", 255},
    {"Range5Start", 0},    {"Range5End", 0},
    {"Range6Start", 0},    {"Range6End", 0},
    {"Range7Start", 0},    {"Range7End", 0},
    {"Range8Start", 0},    {"Range8End", 0},
    {"Range9Start", 0},    {"Range9End", 0},
    {"Range10Start", 0},   {"Range10End", 0},
};

std::optional<TConfigPlaces> &PlacesOverride()
{
    static std::optional<TConfigPlaces> places;
    return places;
}

QString RangeKey(int n, const char *bound)
{
    return QStringLiteral("Range%1%2").arg(n).arg(QLatin1String(bound));
}

} // namespace

TConfigPlaces SystemConfigPlaces()
{
    QString home = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (home.isEmpty() || QDir::isRelativePath(home))
        home = QDir::homePath() + QStringLiteral("/.config");
    return {ParamStr0(), home};
}

TConfigPlaces ConfigPlaces()
{
    return PlacesOverride().value_or(SystemConfigPlaces());
}

void SetConfigPlaces(std::optional<TConfigPlaces> places)
{
    PlacesOverride() = std::move(places);
}

QString ExecutableConfigFile(const TConfigPlaces &places)
{
    return ExtractFilePath(places.ExecutablePath) + FileName;
}

QString UserConfigFile(const TConfigPlaces &places)
{
    return places.UserConfigHome + QStringLiteral("/sorvane/") + FileName;
}

void WriteDefaultConfig(const QString &fileName)
{
    TIniFile ini(fileName);
    try {
        for (const TDefaultKey &entry : Defaults)
            ini.WriteInteger(Section, QLatin1String(entry.Key), entry.Value);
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

namespace {

// The value of a key in the defaults.
int DefaultValue(const QString &key)
{
    for (const TDefaultKey &entry : Defaults)
        if (key == QLatin1String(entry.Key))
            return entry.Value;
    return 0;
}

// Adds the ten ranges that value() gives for the keys.
void IncludeRanges(TRange &range, const std::function<int(const QString &)> &value)
{
    for (int n = 1; n <= RangeCount; ++n) {
        const int endValue = value(RangeKey(n, "End"));
        const int startValue = value(RangeKey(n, "Start"));
        // Two's-complement low 8 bits: -1 gives 255, 256 gives 0.
        range.IncludeRange(std::uint8_t(startValue), std::uint8_t(endValue));
    }
}

} // namespace

QString ExistingConfigFile(const TConfigPlaces &places)
{
    const QString besideExecutable = ExecutableConfigFile(places);
    if (FileExists(besideExecutable))
        return besideExecutable;
    if (QFileInfo(ExtractFilePath(besideExecutable)).isWritable())
        return QString();
    const QString userFile = UserConfigFile(places);
    return FileExists(userFile) ? userFile : QString();
}

void LoadMarkedBytes(TRange &range, const TConfigPlaces &places)
{
    const QString fileName = LocateConfigFile(places);
    try {
        ReadMarkedBytes(range, fileName);
    } catch (const EIniFileException &e) {
        ShowMessage(QStringLiteral("%1. Sorvane goes on with the default set of marked bytes.").arg(e.Message()));
        IncludeDefaultRanges(range);
        return;
    }
    if (range.IsOnlyZero())
        ShowMessage(QStringLiteral("INI Error. Please delete sorvane.ini file"));
}

void ReadMarkedBytes(TRange &range, const QString &fileName)
{
    const TIniFile ini(fileName);
    ini.ReadString(Section, QString(), QString()); // reads and parses the file once, or raises
    IncludeRanges(range, [&](const QString &key) { return ini.ReadInteger(Section, key, 0); });
}

void IncludeDefaultRanges(TRange &range)
{
    IncludeRanges(range, DefaultValue);
}

TSubstitutionParse ReadSubstitutions(const QString &fileName)
{
    const std::optional<QList<TIniSectionLine>> section =
        TIniFile(fileName).ReadSectionLines(QStringLiteral("Substitutions"));
    if (!section)
        return {DefaultSubstitutions(), {}};
    std::vector<TIniLineText> lines;
    for (const TIniSectionLine &line : *section)
        lines.push_back({std::size_t(line.Number), line.Text.toStdString()});
    return ParseSubstitutions(lines);
}
