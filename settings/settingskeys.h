// The names of sorvane.ini's sections and keys and the default ranges, used
// by the settings library's reader and writers alike.
#pragma once

#include <QString>

namespace SettingsKeys {

inline const QString FileName = QStringLiteral("sorvane.ini");
inline const QString Section = QStringLiteral("Sorvane");
inline const QString SubstitutionSection = QStringLiteral("Substitutions");
inline const QString Encoding = QStringLiteral("Encoding");
inline const QString Mark = QStringLiteral("Mark");
inline const QString MarkAllNonAscii = QStringLiteral("MarkAllNonAscii");
inline const QString Allow = QStringLiteral("Allow");

constexpr int RangeCount = 10;

struct TDefaultKey {
    const char *Key;
    int Value;
};

// The default ranges, in the order they are written.
inline constexpr TDefaultKey DefaultRanges[] = {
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

// "Range<n>Start" or "Range<n>End".
inline QString RangeKey(int n, const char *bound)
{
    return QStringLiteral("Range%1%2").arg(n).arg(QLatin1String(bound));
}

} // namespace SettingsKeys
