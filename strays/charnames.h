// Names of characters and descriptions of bytes, from ICU's character data.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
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

// A single-byte code page's reading of each byte, by ICU's converter, for
// naming bytes through it. An encoding that is not a single-byte one (or
// that ICU does not know) gives none: Known() is false.
class TByteCodePage {
public:
    TByteCodePage() = default;
    explicit TByteCodePage(const std::string &encoding);

    bool Known() const { return !FName.empty(); }
    // The name as people write it ("Windows-1251").
    const std::string &Name() const { return FName; }
    // The code point the byte stands for; none when the code page maps the
    // byte to nothing.
    std::optional<char32_t> CodePointOf(std::uint8_t byte) const;

private:
    static constexpr char32_t kUnmapped = 0xFFFFFFFF;
    std::string FName;
    std::array<char32_t, 256> FCodePoints{};
};

// The same through a code page, when it is known: "0xE9 CYRILLIC SMALL
// LETTER SHCHA in Windows-1251", "0x98, no character in Windows-1251"; an
// ASCII byte the code page keeps is named as above.
std::string ByteDescription(std::uint8_t byte, const TByteCodePage &page);
