// Byte/character tables of the character field's translations.
#pragma once

#include <array>
#include <cstdint>

using TTranslationTable = std::array<std::uint8_t, 256>;

extern const TTranslationTable MacByteToChar;
extern const TTranslationTable MacCharToByte;
extern const TTranslationTable EbcdicByteToChar;
extern const TTranslationTable EbcdicCharToByte;
// Identity when the program starts.
extern TTranslationTable CustomByteToChar;
extern TTranslationTable CustomCharToByte;

// One character between the DOS code page 437 and the Windows code page
// 1252; characters without a counterpart become '?'.
std::uint8_t OemCharToAnsi(std::uint8_t b);
std::uint8_t AnsiCharToOem(std::uint8_t ch);
