// Names of characters and descriptions of bytes, from ICU's character data.
#pragma once

#include <cstdint>
#include <string>

// The name of a code point: its Unicode name, or for controls (which have
// none) their usual short alias: "TAB", "LINE FEED", "CARRIAGE RETURN",
// "ESCAPE", "DELETE", "NULL", "NEXT LINE"...; empty when there is none.
std::string CodePointName(char32_t codePoint);

// A byte for the status line: "0x41 LATIN CAPITAL LETTER A", "0x09 TAB",
// "0x93 LEFT DOUBLE QUOTATION MARK in Windows-1252", "0xA0 NO-BREAK SPACE in
// Latin-1". 0x80-0x9F read as Windows-1252 where it defines them, else as
// Latin-1 controls; 0xA0-0xFF read as Latin-1.
std::string ByteDescription(std::uint8_t byte);
