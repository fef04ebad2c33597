// The marked-byte set's configuration file, sorvane.ini: where it lives,
// its defaults, and how it fills the set at start-up.
#pragma once

#include "substitutions.h"

#include <QString>
#include <optional>

class TRange;

// What decides where sorvane.ini lives.
struct TConfigPlaces {
    QString ExecutablePath; // full path of the running executable
    QString UserConfigHome; // the user's configuration folder
};

// The running program's places: its executable, and $XDG_CONFIG_HOME
// (~/.config when that is unset, empty or not absolute).
TConfigPlaces SystemConfigPlaces();
// The places the start-up step uses: the system's unless replaced (tests
// point them at folders of their own; nullopt restores the system's).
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

// Writes the twenty default keys, in order, into a new file; a file left
// half-written by a failure is removed before the exception goes on.
void WriteDefaultConfig(const QString &fileName);

// Adds the ten configured ranges to the set, each value reduced to its low
// 8 bits, and reports a set that holds only the value 0. A file that cannot
// be read (not a regular file, larger than 1 MiB, unreadable) is reported
// with its name and the reason, and the default ranges are added instead.
// Raises EIniFileException when no configuration file can be created; the
// set is then left as it was.
void LoadMarkedBytes(TRange &range, const TConfigPlaces &places);
// Adds the ten ranges of that configuration file to the set, each value
// reduced to its low 8 bits; a missing file or key reads as 0.
void ReadMarkedBytes(TRange &range, const QString &fileName);
// Adds the ranges a new default configuration file holds.
void IncludeDefaultRanges(TRange &range);
// The [Substitutions] table of that configuration file, with its bad lines
// in Errors; the default table when the file or the section is missing.
TSubstitutionParse ReadSubstitutions(const QString &fileName);
