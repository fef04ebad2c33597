// The rules a document is judged by: the command line's, from the same
// sorvane.ini, completed by the .editorconfig files that apply to the
// document's path. Documents come as Unicode text, so they are always read
// in UTF-8 mode, whatever "Encoding" or charset says of the file on disk.
#pragma once

#include "checkrules.h"

#include <QString>
#include <string>
#include <vector>

struct TCliOptions;

// The rules of sorvane.ini (or --config) and --mark as `sorvane --check`
// reads them; errors names what could not be read (its defaults apply
// then).
TCheckRules LoadServerRules(const TCliOptions &options, std::vector<std::string> &errors);

// The local file a document's URI names ("file:///home/a/b.txt"), in the
// system's bytes; empty for other schemes (an unsaved buffer).
std::string DocumentPath(const QString &uri);

// The rules for the document: the server's, with .editorconfig for a
// local file. error says why an .editorconfig could not be read.
TCheckRules DocumentRules(const TCheckRules &serverRules, const QString &uri, std::string &error);
