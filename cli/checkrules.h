// The rules the command line checks and fixes by, from the window's
// configuration file or the one named with --config.
#pragma once

#include "byteclassscan.h"

#include <string>

struct TCliOptions;

struct TCheckRules {
    // The marked byte values of bytes mode.
    TByteClassSet MarkedBytes{};
};

// Fills the rules from --config, or from the file the window reads; a
// missing default file is not created, and its defaults apply. Returns why
// the rules could not be had, naming the file; empty on success.
std::string LoadCheckRules(const TCliOptions &options, TCheckRules &rules);
