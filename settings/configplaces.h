// Where sorvane.ini lives, and its creation with the default ranges.
#pragma once

#include <QString>
#include <optional>

// What decides where sorvane.ini lives.
struct TConfigPlaces {
    QString ExecutablePath; // full path of the running executable
    QString UserConfigHome; // the user's configuration folder
};

// The running program's places: its executable, and $XDG_CONFIG_HOME
// (~/.config when that is unset, empty or not absolute).
TConfigPlaces SystemConfigPlaces();
// The places the front ends use: the system's unless replaced (tests point
// them at folders of their own; nullopt restores the system's).
TConfigPlaces ConfigPlaces();
void SetConfigPlaces(std::optional<TConfigPlaces> places);

// sorvane.ini beside the executable.
QString ExecutableConfigFile(const TConfigPlaces &places);
// sorvane.ini in the user's configuration folder.
QString UserConfigFile(const TConfigPlaces &places);

// The file to read: beside the executable when it exists or can be created
// there with the defaults, otherwise in the user's configuration folder
// (created with the defaults when missing). Raises EIniFileException naming
// the last path tried when neither can be written.
QString LocateConfigFile(const TConfigPlaces &places);
// The file LocateConfigFile would return, found without creating anything;
// empty when it would create one, whose defaults then apply.
QString ExistingConfigFile(const TConfigPlaces &places);

// Writes the twenty default keys of [Sorvane], in order, into a new file; a
// file left half-written by a failure is removed before the exception goes
// on.
void WriteDefaultConfig(const QString &fileName);
