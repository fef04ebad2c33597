/*
 * Names UTF-8 units: an invalid unit by its fault, a mojibake unit by its table entry, and any
 * other by its U+ label and Unicode name, adjusted for some mark reasons; the description appends
 * the unit's bytes as hex.
 */
#include "utf8names.h"

#include "charnames.h"
#include "lookalikes.h"
#include "mojibake.h"

#include <cstdio>

std::string Utf8UnitName(const TUtf8Unit &unit)
{
    if (!unit.Valid())
        return std::string("invalid: ") + InvalidUtf8Text(unit.Invalid);
    if (unit.Mark == TUtf8MarkReason::Mojibake)
        return MojibakeEntry(unit.CodePoint).Name;
    const std::string name = CodePointName(unit.CodePoint);
    std::string text = name.empty() ? CodePointLabel(unit.CodePoint) : CodePointLabel(unit.CodePoint) + " " + name;
    if (unit.Mark == TUtf8MarkReason::UnterminatedBidi)
        text = "unterminated " + text;
    if (unit.Mark == TUtf8MarkReason::LookAlike)
        text += std::string(", looks like ") + char(LookAlikeTarget(unit.CodePoint));
    return text;
}

std::string Utf8UnitDescription(const TDocumentSpans &spans, const TUtf8Unit &unit)
{
    std::string description = Utf8UnitName(unit) + " (";
    for (std::size_t i = 0; i < unit.Length; ++i) {
        char hex[4];
        // Each byte prints as two hex digits, preceded by a space after the first, so three
        // characters and a terminator fit the buffer.
        std::snprintf(hex, sizeof hex, i ? " %02X" : "%02X", unsigned(ByteAt(spans, unit.Start + i)));
        description += hex;
    }
    return description + ")";
}
