/*
 * Reads and writes sorvane.ini through TIniFile. ReadMarkedBytes and DefaultMarkedBytes both build
 * the byte set with RangesOf, differing only in the function that gives each range key's value.
 * ReadMarkingSettings reads each [Sorvane] value as text, parses it, collects failures through
 * Take, then parses [Substitutions] with line numbers. The two writers add the default
 * substitution entries or extend Allow.
 */
#include "settingsfile.h"

#include "filenames.h"
#include "inifile.h"
#include "settingskeys.h"

#include <algorithm>
#include <cstdint>
#include <functional>

namespace {

std::string Text(const QString &text)
{
    return text.toStdString();
}

// The file's name in messages.
std::string MessageName(const QString &fileName)
{
    return Text(DisplayFileName(fileName));
}

// Adds the ten ranges that value() gives for the keys.
TByteSet RangesOf(const std::function<int(const QString &)> &value)
{
    TByteSet set;
    for (int n = 1; n <= SettingsKeys::RangeCount; ++n) {
        const int endValue = value(SettingsKeys::RangeKey(n, "End"));
        const int startValue = value(SettingsKeys::RangeKey(n, "Start"));
        // Two's-complement low 8 bits: -1 gives 255, 256 gives 0.
        set.AddRange(std::uint8_t(startValue), std::uint8_t(endValue));
    }
    return set;
}

// Keeps the value when it was read, or its error.
template <class T>
T Take(TSettingValue<T> setting, std::vector<std::string> &errors)
{
    if (!setting.Ok())
        errors.push_back(std::move(setting.Error));
    return std::move(setting.Value);
}

void ReadSubstitutionSection(const TIniFile &ini, TMarkingSettings &settings)
{
    // No such section gives nullopt: Substitutions then keeps the default table the struct starts
    // with.
    const std::optional<QList<TIniSectionLine>> section = ini.ReadSectionLines(SettingsKeys::SubstitutionSection);
    settings.HasSubstitutionSection = section.has_value();
    if (!section)
        return;
    std::vector<TIniLineText> lines;
    for (const TIniSectionLine &line : *section)
        lines.push_back({std::size_t(line.Number), line.Text.toStdString()});
    TSubstitutionParse parse = ParseSubstitutions(lines);
    settings.Substitutions = std::move(parse.Table);
    for (const TSubstitutionError &error : parse.Errors)
        settings.SubstitutionErrors.push_back(SubstitutionErrorText(MessageName(ini.FileName()), error));
}

} // namespace

TByteSet ReadMarkedBytes(const QString &fileName)
{
    const TIniFile ini(fileName);
    ini.ReadString(SettingsKeys::Section, QString(), QString()); // reads and parses the file once, or raises
    return RangesOf([&](const QString &key) { return ini.ReadInteger(SettingsKeys::Section, key, 0); });
}

TByteSet DefaultMarkedBytes()
{
    return RangesOf([](const QString &key) {
        for (const SettingsKeys::TDefaultKey &entry : SettingsKeys::DefaultRanges)
            if (key == QLatin1String(entry.Key))
                return entry.Value;
        return 0;
    });
}

TMarkingSettings ReadMarkingSettings(const QString &fileName)
{
    TMarkingSettings settings;
    const TIniFile ini(fileName);
    const std::string file = MessageName(fileName);
    // A missing key reads as an empty string.
    const auto read = [&](const QString &key) { return Text(ini.ReadString(SettingsKeys::Section, key, QString())); };
    const std::string encoding = read(SettingsKeys::Encoding);
    // Messages here name only the file, since this reader has no line numbers.
    const TSettingValue<TEncoding> parsed = ParseEncodingSetting(encoding, file);
    settings.EncodingGiven = !encoding.empty() && parsed.Ok();
    settings.Encoding = Take(parsed, settings.Errors);
    const std::string mark = read(SettingsKeys::Mark);
    settings.MarkGiven = !mark.empty();
    settings.Mark = Take(ParseMarkSetting(mark, file), settings.Errors);
    // MarkAllNonAscii can only add NonAscii to whatever Mark gave; it never removes a class.
    if (Take(ParseMarkAllNonAsciiSetting(read(SettingsKeys::MarkAllNonAscii), file), settings.Errors))
        settings.Mark = settings.Mark.With(TMarkClass::NonAscii);
    settings.Allow = Take(ParseAllowSetting(read(SettingsKeys::Allow), file), settings.Errors);
    ReadSubstitutionSection(ini, settings);
    return settings;
}

void WriteDefaultSubstitutions(const QString &fileName)
{
    TIniFile ini(fileName);
    for (const TSubstitutionEntryText &entry : DefaultSubstitutionEntries())
        ini.WriteString(SettingsKeys::SubstitutionSection, QString::fromStdString(entry.Key),
                        QString::fromStdString(entry.Value));
}

void AddAllowedCodePoint(const QString &fileName, char32_t codePoint)
{
    TIniFile ini(fileName);
    // Trimmed so an empty or blank value gets the label alone, without a leading space.
    const QString current = ini.ReadString(SettingsKeys::Section, SettingsKeys::Allow, QString()).trimmed();
    const TSettingValue<std::vector<char32_t>> allowed = ParseAllowSetting(Text(current), MessageName(fileName));
    // Only a value that parses is searched; if it does not parse, the label is appended anyway.
    if (allowed.Ok() && std::find(allowed.Value.begin(), allowed.Value.end(), codePoint) != allowed.Value.end())
        return;
    const QString label = QString::fromStdString(CodePointLabel(codePoint));
    ini.WriteString(SettingsKeys::Section, SettingsKeys::Allow,
                    current.isEmpty() ? label : current + QLatin1Char(' ') + label);
}
