// Number conversion in radix 2..16, the offset-format grammar and the ruler
// texts.
#include "offsetformat.h"

#include "hexeditor_types.h"

namespace {

const char kDigits[] = "0123456789ABCDEF";

// A radix outside 2..16 would never terminate (0, 1) or index past the
// digit table; such a radix writes hexadecimal instead.
Byte UsableRadix(Byte radix)
{
    return (radix >= 2 && radix <= 16) ? radix : Byte(16);
}

QChar AsciiUpper(QChar ch)
{
    return (ch >= QLatin1Char('a') && ch <= QLatin1Char('z')) ? QChar(ch.unicode() - 'a' + 'A') : ch;
}

// The value of a digit character (either letter case), 16 for anything else.
int DigitValue(QChar ch)
{
    const QChar upper = AsciiUpper(ch);
    for (int i = 0; i < 16; ++i)
        if (upper == QLatin1Char(kDigits[i]))
            return i;
    return 16;
}

QString HexNumber(unsigned value)
{
    return QString::number(value, 16).toUpper();
}

// Length of the run of hexadecimal digits at the start of the text.
int HexRunLength(const QString &text)
{
    int n = 0;
    while (n < text.size() && DigitValue(text[n]) < 16)
        ++n;
    return n;
}

// Whether the character just after the hex run is ch.
bool FollowedBy(const QString &text, int run, QChar ch)
{
    return run < text.size() && text[run] == ch;
}

[[noreturn]] void RaiseMissingChar(const QString &what)
{
    throw EHexEditor(QStringLiteral("Missing char in offset format: %1").arg(what));
}

bool IsUnitSize(int value)
{
    return value == 1 || value == 2 || value == 4 || value == 8;
}

// The unit in bytes by which positions are divided; a unit taken from a
// 256-byte row or column is stored as 0 in its byte and means 256.
std::uint32_t UnitDivisor(const THexOffsetFormat &fmt)
{
    return fmt.UnitBytes == 0 ? 256u : fmt.UnitBytes;
}

void ParseUnit(THexOffsetFormat &fmt, QString &rest, const TOffsetUnitSources &units)
{
    // The unit is checked whole before it is stored in its byte, so that
    // no value above 255 passes as its low byte.
    int unit;
    const QString head = rest.left(2).toUpper();
    if (head == QLatin1String("R%")) {
        fmt.Flags |= ffRowUnit;
        rest.remove(0, 2);
        unit = units.BytesPerRow;
    } else if (head == QLatin1String("C%")) {
        fmt.Flags |= ffColumnUnit;
        rest.remove(0, 2);
        unit = units.BytesPerColumn;
    } else {
        const int run = HexRunLength(rest);
        if (FollowedBy(rest, run, QLatin1Char('%')) && run > 0) {
            unit = RadixToInt(rest.left(run), 16);
            rest.remove(0, run + 1);
        } else {
            fmt.Flags |= ffDefaultUnit;
            unit = units.UsedRulerBytesPerUnit;
            if (FollowedBy(rest, run, QLatin1Char('%')))
                rest.remove(0, 1);
        }
    }
    if (!IsUnitSize(unit))
        throw EHexEditor(QStringLiteral("Invalid bytes per unit value %1, allowed: 1,2,4,8").arg(unit));
    fmt.UnitBytes = Byte(unit);
}

void ParseWidth(THexOffsetFormat &fmt, QString &rest)
{
    if (rest.startsWith(QLatin1String("-!"))) {
        fmt.Flags |= ffAutoWidth;
        rest.remove(0, 2);
        fmt.MinWidth = 1;
        return;
    }
    const int run = HexRunLength(rest);
    if (!FollowedBy(rest, run, QLatin1Char('!'))) {
        fmt.MinWidth = 1;
        return;
    }
    fmt.MinWidth = run == 0 ? 1 : RadixToInt(rest.left(run), 16);
    rest.remove(0, run + 1);
}

void ParseRadix(THexOffsetFormat &fmt, QString &rest)
{
    const int run = HexRunLength(rest);
    if (run == 0)
        RaiseMissingChar(QStringLiteral("number radix"));
    if (!FollowedBy(rest, run, QLatin1Char(':')))
        RaiseMissingChar(QStringLiteral(":"));
    // Checked whole before it is stored in its byte ("102" is not 2).
    const int radix = RadixToInt(rest.left(run), 16);
    if (radix < 2 || radix > 16)
        throw EHexEditor(QStringLiteral("Invalid radix in offset format (%1h), allowed: 02h..10h").arg(HexNumber(unsigned(radix))));
    fmt.Radix = Byte(radix);
    rest.remove(0, run + 1);
}

void ParseAffixes(THexOffsetFormat &fmt, const QString &rest)
{
    const int bar = rest.indexOf(QLatin1Char('|'));
    if (bar < 0)
        RaiseMissingChar(QStringLiteral("|"));
    fmt.Prefix = rest.left(bar);
    fmt.Suffix = rest.mid(bar + 1);
}

// The last n characters of t, or t left-padded with pad up to n characters.
QString FitToWidth(const QString &t, int n, QChar pad)
{
    if (t.size() > n)
        return t.right(n);
    return QString(n - t.size(), pad) + t;
}

} // namespace

QString IntToRadix(std::uint32_t value, Byte radix, Byte minLen)
{
    const std::uint32_t base = UsableRadix(radix);
    char buffer[33];
    int start = sizeof buffer;
    do {
        buffer[--start] = kDigits[value % base];
        value /= base;
    } while (value != 0);
    QString digits = QString::fromLatin1(buffer + start, int(sizeof buffer) - start);
    if (digits.size() < minLen)
        digits.prepend(QString(minLen - digits.size(), QLatin1Char('0')));
    return digits;
}

int RadixToInt(const QString &text, Byte radix)
{
    const int usable = radix > 16 ? 16 : radix;
    std::uint32_t value = 0;
    for (QChar ch : text) {
        const int digit = DigitValue(ch);
        if (digit >= usable)
            throw EHexEditor(QStringLiteral("Invalid character %1, cannot convert using radix %2h")
                                 .arg(QString(AsciiUpper(ch)), HexNumber(radix)));
        value = value * radix + std::uint32_t(digit);
    }
    return int(value);
}

void ParseOffsetFormat(THexOffsetFormat &fmt, const QString &text, const TOffsetUnitSources &units)
{
    fmt.Flags = 0;
    if (!text.isEmpty()) {
        QString rest = text;
        ParseUnit(fmt, rest, units);
        ParseWidth(fmt, rest);
        ParseRadix(fmt, rest);
        ParseAffixes(fmt, rest);
    }
    fmt.Format = text;
}

QString FormatOffset(const THexOffsetFormat &fmt, std::uint32_t position, bool lowerCase)
{
    if (fmt.Format.isEmpty())
        return QString();
    QString digits;
    if (fmt.MinWidth != 0 || position != 0) {
        digits = IntToRadix(position / UnitDivisor(fmt), fmt.Radix, Byte(fmt.MinWidth));
        if (lowerCase)
            digits = digits.toLower();
    }
    return fmt.Prefix + digits + fmt.Suffix;
}

void FitAutoWidth(THexOffsetFormat &fmt, std::uint32_t largestPosition)
{
    if (fmt.Flags & ffAutoWidth)
        fmt.MinWidth = int(IntToRadix(largestPosition / UnitDivisor(fmt), fmt.Radix).size());
}

TRulerTexts BuildRulerTexts(int bytesPerRow, int rulerBytesPerUnit, int numberBase, bool lowerCase, bool unicode)
{
    TRulerTexts texts;
    const int unit = rulerBytesPerUnit > 0 ? rulerBytesPerUnit : 1;
    const int units = bytesPerRow / unit;
    const int charWidth = unicode ? unit / 2 : unit;
    const Byte base = Byte(numberBase);
    texts.Hex.reserve(units * 2 * unit);
    texts.Chars.reserve(units * charWidth);
    for (int i = 0; i < units; ++i) {
        texts.Hex += FitToWidth(IntToRadix(std::uint32_t(i), base, Byte(2 * unit)), 2 * unit, QLatin1Char('0'));
        texts.Chars += FitToWidth(IntToRadix(std::uint32_t(i), base), charWidth, QLatin1Char(' '));
    }
    if (lowerCase) {
        texts.Hex = texts.Hex.toLower();
        texts.Chars = texts.Chars.toLower();
    }
    return texts;
}
