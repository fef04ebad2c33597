/*
 * Parses what the user typed into Go to. The text is trimmed of spaces and tabs, and the first
 * colon decides the form: with a colon it is read as line:column, without one as an offset. Both
 * forms read whole unsigned numbers through std::from_chars. Any text that is refused gives a
 * target of Kind Invalid whose Error is a sentence for the user.
 */
#include "gotoparse.h"

#include <charconv>

namespace {

std::string_view Trimmed(std::string_view text)
{
    // Only spaces and tabs are trimmed. A text that is all blanks gives an empty view.
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

TGotoTarget Refused(std::string error)
{
    TGotoTarget target;
    target.Error = std::move(error);
    return target;
}

// A whole unsigned number in the base; false for anything else, including a
// sign, a stray character and a value above 64 bits.
bool ReadNumber(std::string_view digits, int base, std::uint64_t &value)
{
    if (digits.empty())
        return false;
    const char *end = digits.data() + digits.size();
    const auto result = std::from_chars(digits.data(), end, value, base);
    // Requiring ptr == end refuses trailing characters, so "12abc" fails. from_chars on an
    // unsigned type accepts no sign and reports a value above 64 bits as an error.
    return result.ec == std::errc() && result.ptr == end;
}

std::string Quoted(std::string_view text)
{
    return "\"" + std::string(text) + "\"";
}

TGotoTarget ParseOffset(std::string_view text)
{
    // A bare "0x" leaves no digits, which ReadNumber refuses. "0x1F" reads 1F in base 16, giving
    // 31.
    const bool hex = text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    std::uint64_t value = 0;
    if (!ReadNumber(hex ? text.substr(2) : text, hex ? 16 : 10, value))
        return Refused(Quoted(text) + (hex ? " is not a hexadecimal offset." : " is not an offset."));
    TGotoTarget target;
    target.Kind = TGotoTarget::TKind::Offset;
    target.Offset = value;
    return target;
}

TGotoTarget ParseLineColumn(std::string_view text, std::size_t colon)
{
    std::uint64_t line = 0, column = 0;
    // Each side is trimmed on its own, so "12 : 5" is accepted. In "12:5:3" the right side "5:3"
    // fails as a number.
    if (!ReadNumber(Trimmed(text.substr(0, colon)), 10, line) ||
        !ReadNumber(Trimmed(text.substr(colon + 1)), 10, column))
        return Refused(Quoted(text) + " is not a line:column.");
    // ReadNumber accepts 0, so a zero is refused here with its own message.
    if (line == 0 || column == 0)
        return Refused("Lines and columns count from 1.");
    TGotoTarget target;
    target.Kind = TGotoTarget::TKind::LineColumn;
    target.Line = line;
    target.Column = column;
    return target;
}

} // namespace

TGotoTarget ParseGotoTarget(std::string_view text)
{
    text = Trimmed(text);
    if (text.empty())
        return Refused("Type an offset (0x1F or 31) or a line:column (12:5).");
    const auto colon = text.find(':');
    // Any colon selects the line:column form. "0x1F:2" therefore fails there, because "0x1F" is
    // not a decimal number.
    return colon == std::string_view::npos ? ParseOffset(text) : ParseLineColumn(text, colon);
}
