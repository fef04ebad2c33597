/*
 * Reads and updates the marking settings kept in an INI file. ReadMarkingSettings reads three keys
 * of the [Sorvane] section through TIniFile and passes each raw string to its parser, gathering
 * every parser's error text into the settings' Errors. It reads the [Substitutions] section from
 * the file's raw lines through IniSectionLines, so that each parse error can carry a line number.
 * A missing [Substitutions] section is written with the defaults first. AddAllowedCodePoint
 * appends one code point's label to the Allow key.
 */
#include "markingsettings.h"

#include "inifile.h"
#include "sysutils.h"

#include <QFile>
#include <algorithm>

namespace {

const QString Section = QStringLiteral("Sorvane");
const QString SubstitutionSection = QStringLiteral("Substitutions");

std::string Text(const QString &text)
{
    return text.toStdString();
}

// Keeps the value when it was read, or its error.
template <class T>
T Take(TSettingValue<T> setting, QStringList &errors)
{
    // A failed parse still returns setting.Value, so the field takes whatever value the parser
    // left there; the only extra step is adding the error text.
    if (!setting.Ok())
        errors << QString::fromStdString(setting.Error);
    return std::move(setting.Value);
}

void WriteDefaultSubstitutions(const QString &fileName)
{
    TIniFile ini(fileName);
    for (const TSubstitutionEntryText &entry : DefaultSubstitutionEntries())
        ini.WriteString(SubstitutionSection, QString::fromStdString(entry.Key), QString::fromStdString(entry.Value));
}

TSubstitutions ReadSubstitutions(const QString &fileName, QStringList &errors)
{
    bool found = false;
    // The raw lines keep their line numbers, which SubstitutionErrorText can then put into each
    // error.
    const std::vector<TIniLineText> lines = IniSectionLines(fileName, SubstitutionSection, &found);
    // Only a section with no header at all counts as missing; a header followed by no lines is
    // parsed, not replaced by the defaults.
    if (!found) {
        try {
            WriteDefaultSubstitutions(fileName);
        } catch (const EIniFileException &) {
            // A read-only file still gets the defaults for this run.
        }
        return DefaultSubstitutions();
    }
    TSubstitutionParse parse = ParseSubstitutions(lines);
    for (const TSubstitutionError &error : parse.Errors)
        errors << QString::fromStdString(SubstitutionErrorText(Text(fileName), error));
    return std::move(parse.Table);
}

} // namespace

std::vector<TIniLineText> IniSectionLines(const QString &fileName, const QString &section, bool *found)
{
    std::vector<TIniLineText> lines;
    if (found)
        *found = false;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return lines;
    QByteArray content = file.readAll();
    // A UTF-8 byte order mark would otherwise stick to the first line and keep a header there from
    // matching.
    if (content.startsWith("\xEF\xBB\xBF"))
        content.remove(0, 3);
    // Both sides are lower-cased, so [substitutions] also matches; the header must fill its
    // trimmed line exactly, with nothing after the closing bracket.
    const QByteArray header = '[' + section.toUtf8().toLower() + ']';
    bool inside = false;
    std::size_t number = 0;
    // number counts every line from 1, blank and comment lines included.
    for (QByteArray line : content.split('\n')) {
        ++number;
        if (line.endsWith('\r'))
            line.chop(1);
        const QByteArray trimmed = line.trimmed();
        // Any line starting with a bracket is a header and ends the section, so a second matching
        // header reopens it and its lines are appended as well.
        if (trimmed.startsWith('[')) {
            inside = trimmed.toLower() == header;
            if (inside && found)
                *found = true;
            continue;
        }
        if (inside)
            lines.push_back({number, line.toStdString()});
    }
    return lines;
}

TMarkingSettings ReadMarkingSettings(const QString &fileName)
{
    TMarkingSettings settings;
    const TIniFile ini(fileName);
    const std::string file = Text(fileName);
    // A missing key reads as an empty string, which each parser receives like any other value.
    const auto read = [&](const char *key) { return Text(ini.ReadString(Section, QLatin1String(key), QString())); };
    settings.Encoding = Take(ParseEncodingSetting(read("Encoding"), file), settings.Errors);
    settings.MarkAllNonAscii = Take(ParseMarkAllNonAsciiSetting(read("MarkAllNonAscii"), file), settings.Errors);
    settings.Allow = Take(ParseAllowSetting(read("Allow"), file), settings.Errors);
    settings.Substitutions = ReadSubstitutions(fileName, settings.Errors);
    return settings;
}

void AddAllowedCodePoint(const QString &fileName, char32_t codePoint)
{
    TIniFile ini(fileName);
    const QString current = ini.ReadString(Section, QStringLiteral("Allow"), QString()).trimmed();
    const TSettingValue<std::vector<char32_t>> allowed = ParseAllowSetting(Text(current), Text(fileName));
    // If the current value does not parse, the duplicate check is skipped and the label is
    // appended anyway.
    if (allowed.Ok() && std::find(allowed.Value.begin(), allowed.Value.end(), codePoint) != allowed.Value.end())
        return;
    const QString label = QString::fromStdString(CodePointLabel(codePoint));
    ini.WriteString(Section, QStringLiteral("Allow"), current.isEmpty() ? label : current + QLatin1Char(' ') + label);
}
