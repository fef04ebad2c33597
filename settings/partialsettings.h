// A configuration file that holds only the keys it wants, such as the one
// the command line takes with --config: what it leaves out keeps its
// default, and every key it holds must be readable. Each error names the
// file, the line and the key. (The window's own sorvane.ini is read by
// settingsfile.h, with its own rules and messages.)
#pragma once

#include "byteset.h"
#include "settingsfile.h"

#include <QString>
#include <string>
#include <vector>

struct TPartialSettings {
    // The ten ranges as the file gives them (a missing bound reads 0), or
    // the default ranges when it gives none of their keys.
    TByteSet MarkedBytes;
    // [Sorvane]'s other keys and [Substitutions]; the errors of [Sorvane]
    // read "FILE:LINE: ..." naming the key; bad [Substitutions] lines are
    // in SubstitutionErrors as settingsfile.h says.
    TMarkingSettings Marking;
};

// Reads the file; raises EIniFileException as ReadMarkedBytes when the file
// cannot be read at all. Errors: a key of [Sorvane] that Sorvane does not
// know (a misspelt key would silently do nothing), a bound that is not a
// whole number, a value that is not valid, and ranges that mark only 0.
TPartialSettings ReadPartialSettings(const QString &fileName);
