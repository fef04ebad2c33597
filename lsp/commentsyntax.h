// The comment that allows a character on the line below it, in the
// comment syntax of the document's language (the protocol's language
// identifiers): "// sorvane-allow U+00A0" in C++, "<!-- sorvane-allow
// U+00A0 -->" in HTML. Languages without a known syntax get none.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// allowed: what the comment allows, such as "U+00A0".
std::optional<std::string> AllowanceComment(std::string_view languageId, std::string_view allowed);
