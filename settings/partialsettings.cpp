/*
 * Reads a settings file that may give only some keys. The full reader supplies [Substitutions].
 * Then each [Sorvane] key is read again from the file's key list, so every error can name
 * FILE:LINE. Keys are matched case-insensitively and the first of a repeated key is used. Range
 * bounds are gathered per range number and then turned into the marked byte set, which falls back
 * to the defaults when no range key appears.
 */
#include "partialsettings.h"

#include "filenames.h"
#include "inifile.h"
#include "settingskeys.h"

#include <cstdint>

namespace {

bool Same(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Which range key the name is: its number (1..RangeCount) and whether it
// is the end; 0 when it is none.
int RangeNumber(const QString &name, bool &end)
{
    // Tries all twenty names, Range1Start through Range10End; bound[0] is 'E' only for "End".
    for (int n = 1; n <= SettingsKeys::RangeCount; ++n)
        for (const char *bound : {"Start", "End"})
            if (Same(name, SettingsKeys::RangeKey(n, bound))) {
                end = bound[0] == 'E';
                return n;
            }
    return 0;
}

// Keeps the value when it was read, or its error.
template <class T>
T Take(TSettingValue<T> setting, std::vector<std::string> &errors)
{
    // The value is returned whether or not parsing succeeded; only the error text is moved into
    // errors.
    if (!setting.Ok())
        errors.push_back(std::move(setting.Error));
    return std::move(setting.Value);
}

} // namespace

TPartialSettings ReadPartialSettings(const QString &fileName)
{
    const TIniFile ini(fileName);
    const std::string file = DisplayFileName(fileName).toStdString();
    // Taken from the full reader: [Substitutions], and the defaults of the
    // keys of [Sorvane], which are then read again below with their lines.
    TPartialSettings result;
    TMarkingSettings &marking = result.Marking;
    marking = ReadMarkingSettings(fileName);
    // The full reader's [Sorvane] errors name no line, so they are dropped and the keys re-read
    // below report their own; SubstitutionErrors are kept.
    marking.Errors.clear();
    marking.Encoding = TEncoding::Bytes;
    marking.EncodingGiven = false;
    marking.Mark = DefaultMarkClasses;
    marking.Allow.clear();
    bool markAllNonAscii = false;

    // Indexed by range number 1..RangeCount, so slot 0 is unused; a bound the file leaves out
    // stays 0.
    int starts[SettingsKeys::RangeCount + 1] = {};
    int ends[SettingsKeys::RangeCount + 1] = {};
    bool anyRange = false;
    int firstRangeLine = 0;
    std::vector<QString> seen;
    for (const TIniKey &key : ini.AllKeys()) {
        if (!Same(key.Section, SettingsKeys::Section))
            continue;
        // The first of a key written twice wins, as in the window.
        bool repeated = false;
        for (const QString &name : seen)
            repeated = repeated || Same(name, key.Name);
        if (repeated)
            continue;
        // A name is recorded before its value is checked, so a later copy of a key whose first
        // value was bad is still skipped.
        seen.push_back(key.Name);
        const std::string where = file + ':' + std::to_string(key.Line);
        const std::string value = key.Value.toStdString();
        bool end = false;
        if (const int n = RangeNumber(key.Name, end)) {
            const std::optional<int> bound = ParseIniInteger(key.Value);
            if (!bound) {
                marking.Errors.push_back(where + ": the value \"" + value + "\" of \"" + key.Name.toStdString()
                                         + "\" is not valid: use a whole number (decimal, or hexadecimal after $)");
                continue;
            }
            (end ? ends : starts)[n] = *bound;
            // Remembers the line of the first range key, which the only-zero message names.
            firstRangeLine = anyRange ? firstRangeLine : key.Line;
            anyRange = true;
        } else if (Same(key.Name, SettingsKeys::Encoding)) {
            const TSettingValue<TEncoding> parsed = ParseEncodingSetting(value, where);
            // An empty value is still parsed, but does not count as given.
            marking.EncodingGiven = !value.empty() && parsed.Ok();
            marking.Encoding = Take(parsed, marking.Errors);
        } else if (Same(key.Name, SettingsKeys::Mark)) {
            marking.MarkGiven = !value.empty();
            marking.Mark = Take(ParseMarkSetting(value, where), marking.Errors);
        } else if (Same(key.Name, SettingsKeys::MarkAllNonAscii)) {
            markAllNonAscii = Take(ParseMarkAllNonAsciiSetting(value, where), marking.Errors);
        } else if (Same(key.Name, SettingsKeys::Allow)) {
            marking.Allow = Take(ParseAllowSetting(value, where), marking.Errors);
        } else {
            marking.Errors.push_back(where + ": unknown key \"" + key.Name.toStdString() + "\" in ["
                                     + SettingsKeys::Section.toStdString() + "]");
        }
    }
    // The older key adds everything outside ASCII to the classes.
    if (markAllNonAscii)
        marking.Mark = marking.Mark.With(TMarkClass::NonAscii);
    // A file that names even one bound takes all ten ranges from itself: with only Range1End=9,
    // range 1 is 0..9 and the rest are 0..0.
    if (!anyRange) {
        result.MarkedBytes = DefaultMarkedBytes();
        return result;
    }
    for (int n = 1; n <= SettingsKeys::RangeCount; ++n)
        result.MarkedBytes.AddRange(std::uint8_t(starts[n]), std::uint8_t(ends[n]));
    if (result.MarkedBytes.IsOnlyZero())
        marking.Errors.push_back(file + ':' + std::to_string(firstRangeLine)
                                 + ": the ranges \"Range1Start\"..\"Range10End\" mark no byte but 0");
    return result;
}
