// The marking settings of sorvane.ini, read from the same file as the
// marked ranges: "Encoding", "MarkAllNonAscii" and "Allow" in [Sorvane],
// and the [Substitutions] section, whose defaults are written when it is
// missing.
#pragma once

#include "substitutions.h"
#include "utf8rules.h"

#include <QString>
#include <QStringList>
#include <vector>

struct TMarkingSettings {
    TEncoding Encoding = TEncoding::Bytes;
    bool MarkAllNonAscii = false;
    std::vector<char32_t> Allow;
    TSubstitutions Substitutions;
    // One text per unreadable value or line, naming the file, the key (or
    // line) and the value; the setting concerned keeps its default.
    QStringList Errors;
};

// Reads the settings of the file. A missing [Substitutions] section is
// written with the defaults; when that fails the defaults are used all the
// same.
TMarkingSettings ReadMarkingSettings(const QString &fileName);

// The lines of a section (after its header, up to the next header), with
// their line numbers; none when the section is missing.
std::vector<TIniLineText> IniSectionLines(const QString &fileName, const QString &section, bool *found = nullptr);

// "Always allow": adds the code point to "Allow" unless it is there.
// Raises EIniFileException when the file cannot be written.
void AddAllowedCodePoint(const QString &fileName, char32_t codePoint);
