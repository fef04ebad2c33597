// The fixes offered from the navigation loop, in either marking mode, each
// one undo step: "Fix" (the marked unit at the cursor becomes its
// substitution, then the cursor moves to the next marked unit), "Fix all
// like this" (every marked unit of that value, rebuilt in one pass and put
// in place as one replacement), "Remove character", "Allow this value" (for
// this run) and "Always allow" (added to "Allow" in sorvane.ini). Each
// returns the text the status line shows.
#pragma once

#include "markingmode.h"
#include "utf8conversion.h"

#include <QString>

class TCustomHexEditor;
class TDocumentStatistics;

class TFixCommands {
public:
    TFixCommands(TCustomHexEditor *editor, TDocumentStatistics *statistics)
        : FEditor(editor), FStatistics(statistics) {}

    // The unit at the cursor, which the commands act on.
    TMarkUnit UnitAtCursor() const;

    QString Fix();
    QString FixAll();
    QString Remove();
    QString AllowValue();
    // configFile: the sorvane.ini the settings came from.
    QString AlwaysAllow(const QString &configFile);
    // The whole document becomes its conversion to UTF-8, as one undo
    // step; nothing changes when the encoding leaves bytes unmapped.
    QString ConvertToUtf8(const TConvertedText &conversion);

private:
    const TMarkingMode &Mode() const;
    QString Name(const TMarkUnit &unit) const;
    // Why the unit cannot be changed ("" when it can): nothing marked there,
    // a read-only view, or a size change the control forbids.
    QString CannotChange(const TMarkUnit &unit, std::size_t newLength) const;
    // Bytes mode: why a byte of a UTF-8 character is not changed ("" when it
    // is no such byte).
    QString WholeCharacterRefusal(const TMarkUnit &unit) const;
    // Whether removing the unit would join the invalid bytes on its two
    // sides into a character (UTF-8 mode).
    bool RemovalJoins(const TMarkUnit &unit) const;
    // The unit at the cursor and its substitution, for "Fix" and "Fix all";
    // Refusal tells why neither can go on ("" when they can).
    struct TSubstitutionTarget {
        TMarkUnit Unit;
        const std::string *Replacement = nullptr;
        QString Refusal;
        // Bytes mode: the unit is a byte of a UTF-8 character, left whole.
        QString WholeCharacter;
    };
    TSubstitutionTarget SubstitutionAtCursor() const;
    // Bytes [start, start + length) become the text, as one undo step.
    void Replace(std::size_t start, std::size_t length, const std::uint8_t *data, std::size_t count);

    TCustomHexEditor *FEditor;
    TDocumentStatistics *FStatistics;
};
