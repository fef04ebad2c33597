// The offset format of the gutter, number conversion in radix 2..16 and the
// ruler texts. Plain functions of their inputs, without widgets.
#pragma once

#include "types.h"

#include <QString>
#include <cstdint>

enum THexOffsetFormatFlag : Byte {
    ffAutoWidth = 1,
    ffRowUnit = 2,
    ffColumnUnit = 4,
    ffDefaultUnit = 8,
};

struct THexOffsetFormat {
    QString Format;   // the text last set successfully; empty: no format
    QString Prefix;
    QString Suffix;
    int MinWidth = 0;
    Byte Flags = 0;
    Byte Radix = 16;
    Byte UnitBytes = 1;
};

// Digits of value in base radix (upper case), left-padded with "0" to minLen.
QString IntToRadix(std::uint32_t value, Byte radix, Byte minLen = 0);
// Parses digits of a radix (case-insensitive, 32-bit wrap-around); raises
// EHexEditor "Invalid character %s, cannot convert using radix %xh".
int RadixToInt(const QString &text, Byte radix);

// The layout values the unit part of a format may follow.
struct TOffsetUnitSources {
    int BytesPerRow = 16;
    int BytesPerColumn = 2;
    int UsedRulerBytesPerUnit = 1;
};

// Parses text into fmt, writing fields as it goes and Format last; raises
// EHexEditor with the format's messages.
void ParseOffsetFormat(THexOffsetFormat &fmt, const QString &text, const TOffsetUnitSources &units);

// The offset text of a position by the format alone (no handler); "" for an
// empty format.
QString FormatOffset(const THexOffsetFormat &fmt, std::uint32_t position, bool lowerCase);

// Sets MinWidth for ffAutoWidth to the digit count of the largest offset.
void FitAutoWidth(THexOffsetFormat &fmt, std::uint32_t largestPosition);

// Ruler texts over the hex and the character field.
struct TRulerTexts {
    QString Hex;
    QString Chars;
};
TRulerTexts BuildRulerTexts(int bytesPerRow, int rulerBytesPerUnit, int numberBase, bool lowerCase, bool unicode);
