/*
 * Fills the marked-byte set from the located configuration file, falling back to
 * DefaultMarkedBytes and a message when reading raises EIniFileException.
 */
#include "configuration.h"

#include "dialogs.h"
#include "inifile.h"
#include "range.h"
#include "sysutils.h"

void LoadMarkedBytes(TRange &range, const TConfigPlaces &places)
{
    const QString fileName = LocateConfigFile(places);
    try {
        range.IncludeSet(ReadMarkedBytes(fileName));
    } catch (const EIniFileException &e) {
        ShowMessage(QStringLiteral("%1. Sorvane goes on with the default set of marked bytes.").arg(e.Message()));
        range.IncludeSet(DefaultMarkedBytes());
        return;
    }
    // This runs only after a successful read.
    if (range.IsOnlyZero())
        ShowMessage(QStringLiteral("INI Error. Please delete sorvane.ini file"));
}
