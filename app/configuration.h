// The window's start-up step that fills the marked-byte set from
// sorvane.ini, with the window's messages.
#pragma once

#include "configplaces.h"
#include "settingsfile.h"

class TRange;

// Adds the ten configured ranges to the set, each value reduced to its low
// 8 bits, and reports a set that holds only the value 0. A file that cannot
// be read (not a regular file, larger than 1 MiB, unreadable) is reported
// with its name and the reason, and the default ranges are added instead.
// Raises EIniFileException when no configuration file can be created; the
// set is then left as it was.
void LoadMarkedBytes(TRange &range, const TConfigPlaces &places);
