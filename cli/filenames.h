// File names as the command line receives them (bytes) and as the shared
// Qt-based code takes them.
#pragma once

#include <QString>
#include <optional>
#include <string>

// The name as a QString that encodes back to the very same bytes; nothing
// when the name does not survive the trip (not valid in the system's
// encoding), so that no other file is written in its place.
std::optional<QString> QtFileName(const std::string &name);

// Why the file cannot be read ("No such file or directory", "Is a
// directory", ...); empty when it can.
std::string UnreadableReason(const std::string &name);
