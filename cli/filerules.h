// The rules each file is checked by: the run's (command line, then
// sorvane.ini), completed by what .editorconfig says of the file. For the
// mode, the command line wins, then sorvane.ini's "Encoding", then the
// .editorconfig charset; .editorconfig's allowances (TAB for
// indent_style = tab, sorvane_allow) add to sorvane.ini's, and
// sorvane_mark = LIST chooses the classes, as --mark and "Mark" do (which
// win over it).
#pragma once

#include "checkrules.h"

#include <string>
#include <unordered_map>

class TFileRules {
public:
    // encoding: --encoding, when given.
    TFileRules(const TCheckRules &rules, std::optional<TEncoding> encoding);

    // The rules and mode for the file (a name relative to the current
    // folder, or absolute; standard input has no .editorconfig). Sets error
    // when an .editorconfig cannot be read; the run's rules apply then.
    const TCheckRules &For(const std::string &file, TEncoding &encoding, std::string &error);

private:
    // Whether the folder (absolute, without a final "/"; "" for the root)
    // or one above it holds an .editorconfig: most trees hold none, and
    // their files need no lookup then.
    bool AnyEditorConfigAbove(const std::string &folder);

    const TCheckRules &FRules;
    std::optional<TEncoding> FEncoding;
    std::string FFolder; // the current folder, with a "/"
    TCheckRules FFileRules; // the last file's, when .editorconfig changed them
    std::unordered_map<std::string, bool> FEditorConfigAbove;
};
