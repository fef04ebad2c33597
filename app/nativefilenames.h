// The file names that reach the window from outside it: a command-line
// argument and a dropped URL, turned into the name the control opens. One
// place, so that a lossless conversion for names that are not valid UTF-8
// can take its place.
#pragma once

#include <QString>

class QUrl;

// A command-line argument as given in the program's argv.
QString FileNameFromArgument(const char *argument);
// A dropped URL; empty when it does not name a local file.
QString FileNameFromUrl(const QUrl &url);
