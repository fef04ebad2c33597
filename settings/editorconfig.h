// What the .editorconfig files above a file say of it that concerns
// Sorvane, looked up with the editorconfig library:
//   charset = utf-8 | utf-8-bom    the file is read in UTF-8 mode
//   charset = latin1               the file is read in Bytes mode
//   indent_style = tab             TAB is not marked in the file
//   sorvane_allow = U+00A0 ...     code points UTF-8 mode never marks there
//   sorvane_mark = LIST            the classes UTF-8 mode marks (as "Mark")
//   end_of_line = lf | crlf | cr   line ends of another kind are findings
// Other keys and values of other tools are left alone.
#pragma once

#include "linebreaks.h"
#include "utf8rules.h"

#include <optional>
#include <string>
#include <vector>

struct TEditorConfigRules {
    std::optional<TEncoding> Encoding;
    bool AllowTab = false;
    std::vector<char32_t> Allow;
    // sorvane_mark: the classes UTF-8 mode marks.
    std::optional<TMarkClasses> Mark;
    // end_of_line: the line ends the file should have (Lf, CrLf or Cr).
    std::optional<TLineEndStyle> EndOfLine;
    // Whether any of the keys above was found.
    bool Any = false;
    // Why an .editorconfig could not be read, naming the file and the
    // line, or a bad value of one of Sorvane's keys; empty when none.
    std::string Error;
};

// The rules for the file at the absolute path (the file itself need not
// exist: only its folders are searched).
TEditorConfigRules LookUpEditorConfig(const std::string &absolutePath);
