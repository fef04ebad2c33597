// The character field's mapping between bytes and characters, and the
// settings that choose it.
#include "hexeditor.h"

#include "translationtables.h"

// Each translation has its own byte-to-character mapping; tkASCII shows bytes above 127 as the
// mask character. Afterwards, any character IsMaskedChar accepts becomes the mask character, but
// only when FMaskChar is nonzero.
char16_t TCustomHexEditor::TranslateToChar(Byte b) const
{
    char16_t r;
    switch (FTranslation) {
    case tkAsIs: r = b; break;
    case tkDos8: r = OemCharToAnsi(b); break;
    case tkASCII: r = b > 127 ? char16_t(Byte(FMaskChar)) : char16_t(OemCharToAnsi(b)); break;
    case tkMac: r = MacByteToChar[b]; break;
    case tkBCD: r = EbcdicByteToChar[b]; break;
    case tkCustom: r = CustomByteToChar[b]; break;
    default: r = Byte(FMaskChar); break;
    }
    if (FMaskChar != 0 && IsMaskedChar(r))
        r = Byte(FMaskChar);
    return r;
}

Byte TCustomHexEditor::TranslateToByte(char16_t ch) const
{
    // Only the low byte of ch is kept (0x141 becomes 0x41); TypedCharToByte refuses anything above
    // 0xFF before calling this.
    const Byte c = Byte(ch);
    Byte v;
    switch (FTranslation) {
    case tkAsIs: v = c; break;
    // Characters below 32 map to 0 in both DOS translations.
    case tkDos8: v = c > 31 ? AnsiCharToOem(c) : 0; break;
    case tkASCII: v = (c > 31 && c < 128) ? AnsiCharToOem(c) : 0; break;
    case tkMac: v = MacCharToByte[c]; break;
    case tkBCD: v = EbcdicCharToByte[c]; break;
    case tkCustom: v = CustomCharToByte[c]; break;
    default: v = 0; break;
    }
    // A resulting byte that IsMaskedChar accepts is returned as 0.
    return IsMaskedChar(v) ? 0 : v;
}

bool TCustomHexEditor::TypedCharToByte(char16_t ch, Byte &b) const
{
    // No translation stores a character above 255 in one byte.
    if (ch > 0xFF)
        return false;
    b = TranslateToByte(ch);
    // The DOS code page lacks some characters; they would become "?".
    if (FTranslation == tkDos8 && b == Byte('?') && ch != u'?')
        return false;
    return true;
}

void TCustomHexEditor::SetTranslation(THexTranslationKind value)
{
    if (value == FTranslation)
        return;
    // Unicode mode allows only tkAsIs; SetUnicodeChars forces tkAsIs when it is switched on.
    if (value != tkAsIs && FUnicodeChars)
        throw EHexEditor(QStringLiteral("Translations cannot be used in unicode mode"));
    FTranslation = value;
    viewport()->repaint();
}

void TCustomHexEditor::SetUnicodeChars(bool value)
{
    if (value == FUnicodeChars)
        return;
    if (value) {
        // Each unit is two bytes, so rows, columns and the data size must all be even. For
        // example, 15 bytes per row throws before any state changes.
        if (FBytesPerRow % 2 != 0)
            throw EHexEditor(QStringLiteral("Invalid bytes per line argument"));
        if (BytesPerColumn() % 2 != 0)
            throw EHexEditor(QStringLiteral("Invalid bytes per column argument"));
        if (DataSize() % 2 != 0)
            throw EHexEditor(QStringLiteral("Cannot use unicode mode with odd-sized files"));
        FTranslation = tkAsIs;
    }
    FUnicodeChars = value;
    SetColCount(CalcColCount());
    SetBytesPerUnit(value ? 2 : 1);
    AdjustGridSize();
    UpdateRulerTexts();
    viewport()->repaint();
}

void TCustomHexEditor::SetUnicodeBigEndian(bool value)
{
    if (value == FUnicodeBigEndian)
        return;
    FUnicodeBigEndian = value;
    // Byte order affects only the two-byte display, so a repaint is needed only in unicode mode.
    if (FUnicodeChars)
        viewport()->repaint();
}
