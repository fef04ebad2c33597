/*
 * Maps a protocol language identifier to its comment markers and builds the "sorvane-allow"
 * comment from them. Lookup is a linear scan of a constant table; the first exact match wins, and
 * an unknown identifier yields no comment.
 */
#include "commentsyntax.h"

namespace {

struct TCommentSyntax {
    std::string_view Start;
    std::string_view End;
};

struct TLanguageComment {
    std::string_view Language;
    TCommentSyntax Syntax;
};

constexpr TCommentSyntax Slashes{"//", ""};
constexpr TCommentSyntax Hash{"#", ""};
constexpr TCommentSyntax Dashes{"--", ""};
constexpr TCommentSyntax Percent{"%", ""};
constexpr TCommentSyntax Semicolon{";", ""};
constexpr TCommentSyntax Markup{"<!--", " -->"};
constexpr TCommentSyntax Block{"/*", " */"};

// Identifiers are compared exactly and case-sensitively, so "CPP" finds nothing. Adding a language
// takes one entry using an existing syntax.
constexpr TLanguageComment Languages[] = {
    {"c", Slashes}, {"cpp", Slashes}, {"csharp", Slashes}, {"java", Slashes}, {"javascript", Slashes},
    {"javascriptreact", Slashes}, {"typescript", Slashes}, {"typescriptreact", Slashes}, {"go", Slashes},
    {"rust", Slashes}, {"swift", Slashes}, {"kotlin", Slashes}, {"scala", Slashes}, {"dart", Slashes},
    {"php", Slashes}, {"objective-c", Slashes}, {"objective-cpp", Slashes}, {"groovy", Slashes},
    {"jsonc", Slashes}, {"fsharp", Slashes}, {"zig", Slashes}, {"d", Slashes}, {"scss", Slashes},
    {"less", Slashes}, {"qml", Slashes}, {"glsl", Slashes}, {"proto", Slashes},
    {"python", Hash}, {"shellscript", Hash}, {"sh", Hash}, {"bash", Hash}, {"zsh", Hash}, {"fish", Hash},
    {"ruby", Hash}, {"perl", Hash}, {"r", Hash}, {"yaml", Hash}, {"toml", Hash}, {"makefile", Hash},
    {"make", Hash}, {"dockerfile", Hash}, {"cmake", Hash}, {"powershell", Hash}, {"elixir", Hash},
    {"julia", Hash}, {"nim", Hash}, {"coffeescript", Hash}, {"properties", Hash}, {"conf", Hash},
    {"nix", Hash}, {"tcl", Hash}, {"awk", Hash}, {"editorconfig", Hash}, {"gitignore", Hash},
    {"lua", Dashes}, {"sql", Dashes}, {"haskell", Dashes}, {"ada", Dashes}, {"elm", Dashes},
    {"latex", Percent}, {"tex", Percent}, {"bibtex", Percent}, {"erlang", Percent}, {"matlab", Percent},
    {"prolog", Percent},
    {"lisp", Semicolon}, {"clojure", Semicolon}, {"scheme", Semicolon}, {"racket", Semicolon},
    {"ini", Semicolon}, {"dosini", Semicolon}, {"asm", Semicolon},
    {"html", Markup}, {"xml", Markup}, {"markdown", Markup}, {"svg", Markup}, {"xsl", Markup},
    {"vue", Markup},
    {"css", Block},
};

} // namespace

std::optional<std::string> AllowanceComment(std::string_view languageId, std::string_view allowed)
{
    // The space after Start comes from the literal. For example, ("python", "U+00A0") gives "#
    // sorvane-allow U+00A0" and ("html", "U+00A0") gives "<!-- sorvane-allow U+00A0 -->".
    for (const TLanguageComment &known : Languages)
        if (known.Language == languageId)
            return std::string(known.Syntax.Start) + " sorvane-allow " + std::string(allowed)
                   + std::string(known.Syntax.End);
    return std::nullopt;
}
