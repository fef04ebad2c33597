// Typed characters: hex digits change nibbles in the hex field, characters
// change bytes (or 16-bit characters) in the character field; in insert
// mode both insert whole units.
#include "hexeditor.h"

#include "flagguard.h"

#include <array>

namespace {

int HexDigitValue(char16_t ch)
{
    if (ch >= u'0' && ch <= u'9')
        return ch - u'0';
    if (ch >= u'a' && ch <= u'f')
        return ch - u'a' + 10;
    if (ch >= u'A' && ch <= u'F')
        return ch - u'A' + 10;
    return -1;
}

} // namespace

void TCustomHexEditor::WMChar(char16_t ch)
{
    if (OnKeyPress) {
        char key = char(ch & 0xFF);
        OnKeyPress(this, key);
        ch = static_cast<unsigned char>(key);
    }
    // Control characters are dropped silently; the masked values are those
    // of the whole character, so that no character above 255 is mistaken
    // for one (U+0410 is not U+0010).
    if (FReadOnlyView || IsMaskedChar(ch))
        return;
    const int pos = TrackPosAtCursor(Col(), Row());
    if (pos >= DataSize() && !InsertMode())
        return;
    const TFlagGuard typing(FTyping);
    if (FInCharField)
        TypeCharacter(ch, pos);
    else
        TypeHexDigit(ch, pos);
}

void TCustomHexEditor::TypeHexDigit(char16_t ch, int pos)
{
    const int value = HexDigitValue(ch);
    if (value < 0) {
        if (OnInvalidKey)
            OnInvalidKey(this);
        return;
    }
    if (!InsertMode())
        ResetSelection(true);
    const int firstDigitCol = GetCursorAtPos(pos, false).X;
    const Byte oldValue = pos < DataSize() ? Data(pos) : 0;
    const bool highNibble = Col() - FSwapNibbles == firstDigitCol || SelCount() != 0;
    const Byte newValue = highNibble ? Byte(value * 16 + (oldValue & 0x0F)) : Byte((oldValue & 0xF0) + value);

    const bool unitStart = (Col() - 2) % (2 * FBytesPerUnit) == 0;
    if (InsertMode() && (unitStart || SelCount() > 0)) {
        std::vector<Byte> unit(std::size_t(FBytesPerUnit), 0);
        unit[0] = FSwapNibbles ? Byte(value) : Byte(value * 16);
        if (DataSize() == 0)
            AppendBuffer(unit.data(), FBytesPerUnit, false);
        else if (SelCount() == 0)
            InsertBuffer(unit.data(), FBytesPerUnit, pos);
        else
            ReplaceSelection(unit.data(), FBytesPerUnit);
    } else {
        if (pos >= DataSize())
            return;
        ChangeByte(oldValue, newValue, pos);
    }
    FSelecting = false;
    Word key = VK_RIGHT;
    KeyDown(key, 0);
}

void TCustomHexEditor::TypeCharacter(char16_t ch, int pos)
{
    const auto refuse = [this] {
        if (OnInvalidKey)
            OnInvalidKey(this);
    };
    if (!FUnicodeChars) {
        // Outside Unicode mode a character is stored as the one byte the
        // translation gives it, or not at all.
        Byte b = 0;
        if (!TypedCharToByte(ch, b)) {
            refuse();
            return;
        }
        ch = b;
    } else if (ch < 256) {
        ch = TranslateToByte(ch);
    }
    if (IsMaskedChar(ch)) {
        refuse();
        return;
    }

    std::array<Byte, 8> buffer{};
    Word word = ch;
    if (FUnicodeChars) {
        if (FUnicodeBigEndian)
            word = Word((word << 8) | (word >> 8));
        buffer[0] = Byte(word & 0xFF);
        buffer[1] = Byte(word >> 8);
    } else {
        buffer[0] = Byte(ch & 0xFF);
    }
    const int size = DataSize();
    // The last character of an odd-sized document has one byte: it takes a
    // character whose other byte is 0, which it then shows exactly.
    const bool loneLastByte = FUnicodeChars && pos + 1 == size;
    if (loneLastByte && !InsertMode() && buffer[1] != 0) {
        refuse();
        return;
    }
    if (!InsertMode())
        ResetSelection(true);
    const Byte oldValue = (size == 0 || pos == size) ? 0 : Data(pos);
    Word oldWord = 0;
    if (FUnicodeChars && size != 0 && pos != size && pos + 1 != size) {
        Byte pair[2];
        ReadBuffer(pair, pos, 2);
        oldWord = Word(pair[0] | (pair[1] << 8));
    }

    if (InsertMode()) {
        if (SelCount() > 0)
            ReplaceSelection(buffer.data(), FBytesPerUnit);
        else if (pos == size)
            AppendBuffer(buffer.data(), FBytesPerUnit, true);
        else if (pos % FBytesPerUnit == 0)
            InsertBuffer(buffer.data(), FBytesPerUnit, pos);
        else
            ChangeByte(oldValue, buffer[0], pos);
        FSelecting = false;
    } else if (loneLastByte) {
        ChangeByte(oldValue, buffer[0], pos);
    } else if (FUnicodeChars) {
        ChangeWord(oldWord, Word(buffer[0] | (buffer[1] << 8)), pos);
    } else {
        ChangeByte(oldValue, Byte(ch & 0xFF), pos);
    }
    Word key = VK_RIGHT;
    KeyDown(key, 0);
}
