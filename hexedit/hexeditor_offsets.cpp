// Offset texts of the gutter, the ruler texts and the number settings they
// depend on (units, ruler base, letter case).
#include "hexeditor.h"

#include "flagguard.h"

namespace {

bool IsUnitSize(int value)
{
    return value == 1 || value == 2 || value == 4 || value == 8;
}

} // namespace

void TCustomHexEditor::SetOffsetFormat(const QString &value)
{
    if (value == FOffsetFormat.Format)
        return;
    // The whole parsed record is kept: a failed assignment puts back every
    // field as it was, including an automatic width fitted to the data.
    const THexOffsetFormat previous = FOffsetFormat;
    try {
        ParseOffsetFormat(FOffsetFormat, value, {FBytesPerRow, BytesPerColumn(), FUsedRulerBytesPerUnit});
        UpdateGutterWidth();
        Invalidate();
    } catch (...) {
        FOffsetFormat = previous;
        throw;
    }
}

// The unit of the format follows the ruler unit when it has no unit of its own.
static void FollowDefaultUnit(THexOffsetFormat &fmt, int usedRulerBytesPerUnit)
{
    if (fmt.Flags & ffDefaultUnit)
        fmt.UnitBytes = Byte(usedRulerBytesPerUnit);
}

void TCustomHexEditor::SetBytesPerUnit(int value)
{
    if (value == FBytesPerUnit)
        return;
    if (FUnicodeChars && value != 2)
        throw EHexEditor(QStringLiteral("BytesPerUnit must be set to 2 in unicode mode"));
    if (!IsUnitSize(value))
        throw EHexEditor(QStringLiteral("Invalid bytes per unit value %1, allowed: 1,2,4,8").arg(value));
    FBytesPerUnit = value;
    if (FRulerBytesPerUnit == -1)
        FUsedRulerBytesPerUnit = value;
    FollowDefaultUnit(FOffsetFormat, FUsedRulerBytesPerUnit);
    AdjustMetrics();
    UpdateRulerTexts();
    if (SelCount() % value != 0)
        ResetSelection(false);
    Invalidate();
}

void TCustomHexEditor::SetRulerBytesPerUnit(int value)
{
    if (value == FRulerBytesPerUnit)
        return;
    if (value != -1 && !IsUnitSize(value))
        throw EHexEditor(QStringLiteral("Invalid ruler bytes per unit value %1, allowed: -1,1,2,4,8").arg(value));
    FRulerBytesPerUnit = value;
    FUsedRulerBytesPerUnit = value == -1 ? FBytesPerUnit : value;
    FollowDefaultUnit(FOffsetFormat, FUsedRulerBytesPerUnit);
    AdjustMetrics();
    UpdateRulerTexts();
    Invalidate();
}

void TCustomHexEditor::SetRulerNumberBase(int value)
{
    if (value == FRulerNumberBase)
        return;
    FRulerNumberBase = (value >= 2 && value <= 16) ? value : 16;
    UpdateRulerTexts();
    if (FShowRuler)
        Invalidate();
}

void TCustomHexEditor::SetHexLowerCase(bool value)
{
    if (value == FHexLowerCase)
        return;
    FHexLowerCase = value;
    FHexDigits = value ? QStringLiteral("0123456789abcdef") : QStringLiteral("0123456789ABCDEF");
    UpdateRulerTexts();
    Invalidate();
}

QString TCustomHexEditor::GetOffsetString(unsigned position)
{
    if (OnGetOffsetText && !FInOffsetTextEvent) {
        // The guard keeps a handler that causes a re-layout from asking
        // itself again; meanwhile the format gives the text.
        TFlagGuard guard(FInOffsetTextEvent);
        QString text;
        OnGetOffsetText(this, std::int64_t(position), text);
        return text;
    }
    return FormatOffset(FOffsetFormat, position, FHexLowerCase);
}

QString TCustomHexEditor::GetAnyOffsetString(int position)
{
    if (!FOffsetFormat.Format.isEmpty())
        return GetOffsetString(unsigned(position));
    return IntToRadix(std::uint32_t(position), 16);
}

void TCustomHexEditor::UpdateRulerTexts()
{
    TRulerTexts texts = BuildRulerTexts(FBytesPerRow, FUsedRulerBytesPerUnit, FRulerNumberBase, FHexLowerCase,
                                        FUnicodeChars);
    FRulerHexText = std::move(texts.Hex);
    FRulerCharText = std::move(texts.Chars);
}

QString TCustomHexEditor::RulerCellText(int ACol) const
{
    const int separator = 2 * FBytesPerRow + 2;
    const auto charAt = [](const QString &text, int index) {
        return (index >= 0 && index < text.size()) ? QString(text[index]) : QString();
    };
    if (ACol < separator)
        return charAt(FRulerHexText, ACol - 2);
    if (ACol == separator)
        return QStringLiteral("  ");
    return charAt(FRulerCharText, ACol - separator - 1);
}
