// ASCII letters in lower case, for names and keys that are matched or
// written in one spelling whatever case they were given in.
#pragma once

#include <string>
#include <string_view>

inline std::string AsciiLower(std::string_view text)
{
    std::string lower(text);
    for (char &c : lower)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return lower;
}
