// sorvane.ini's settings as plain values, read by one reader for every front
// end: the marked ranges of [Sorvane], its "Encoding", "Mark",
// "MarkAllNonAscii" and "Allow", and the [Substitutions] section; and the two writes a front end
// may make (the default substitutions, an allowed value).
#pragma once

#include "byteset.h"
#include "substitutions.h"
#include "utf8rules.h"

#include <QString>
#include <string>
#include <vector>

// The marked byte values of the ten ranges of [Sorvane], each bound reduced
// to its low 8 bits; a missing file or key reads as 0. Raises
// EIniFileException when the file cannot be read (not a regular file,
// larger than the INI limit, unreadable).
TByteSet ReadMarkedBytes(const QString &fileName);
// The values the default ranges mark.
TByteSet DefaultMarkedBytes();

struct TMarkingSettings {
    TEncoding Encoding = TEncoding::Bytes;
    // Whether "Encoding" has a valid value in the file (else Bytes applies).
    bool EncodingGiven = false;
    // Whether "Mark" was given (which then wins over .editorconfig's).
    bool MarkGiven = false;
    // "Mark": the classes UTF-8 mode marks; "MarkAllNonAscii=1", kept for
    // the files that have it, adds nonascii.
    TMarkClasses Mark = DefaultMarkClasses;
    std::vector<char32_t> Allow;
    // [Substitutions]: every section of that name, in file order; the
    // default table when there is none.
    TSubstitutions Substitutions = DefaultSubstitutions();
    bool HasSubstitutionSection = false;
    // One text per unreadable value of [Sorvane], naming the file, the key
    // and the value; the setting concerned keeps its default.
    std::vector<std::string> Errors;
    // One text per bad line of [Substitutions], naming the file and the line.
    std::vector<std::string> SubstitutionErrors;
};

// Reads the settings of the file; a missing file gives the defaults. Raises
// as ReadMarkedBytes.
TMarkingSettings ReadMarkingSettings(const QString &fileName);

// Adds the default [Substitutions] section. Raises EIniFileException when
// the file cannot be written.
void WriteDefaultSubstitutions(const QString &fileName);
// "Always allow": adds the code point to "Allow" unless it is there.
// Raises EIniFileException when the file cannot be written.
void AddAllowedCodePoint(const QString &fileName, char32_t codePoint);
