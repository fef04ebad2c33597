// The rules the command line checks and fixes by, from the window's
// configuration file or the one named with --config, as the shared settings
// reader gives them.
#pragma once

#include "byteset.h"
#include "linebreaks.h"
#include "substitutions.h"
#include "utf8rules.h"

#include <memory>
#include <string>
#include <vector>

struct TCliOptions;

struct TCheckRules {
    // The configured "Encoding" ([Sorvane]), for a run without --encoding;
    // Auto when the configuration does not say.
    TEncoding Encoding = TEncoding::Auto;
    // Whether the configuration gave "Encoding" (which then wins over
    // .editorconfig's charset).
    bool EncodingGiven = false;
    // Whether --mark or the configuration chose the classes (which then win
    // over .editorconfig's sorvane_mark).
    bool ClassesGiven = false;
    // The marked byte values of bytes mode.
    TByteSet MarkedBytes;
    // UTF-8 mode's settings; its marked ASCII bytes are those of the set.
    TUtf8Rules Utf8;
    // [Substitutions], or the defaults when the section is missing; read
    // for --fix only, where a bad line is an error. Shared by the scanners
    // of all files.
    std::shared_ptr<const TSubstitutions> Substitutions = std::make_shared<const TSubstitutions>();
    // .editorconfig's end_of_line for the file: line ends of another kind
    // are findings, which --fix makes of this kind. None: not checked.
    TLineEndStyle EndOfLine = TLineEndStyle::None;
};

// Fills the rules from --config, or from the file the window reads; a
// missing default file is not created, and its defaults apply. Returns why
// the rules cannot be used, each reason naming the file; empty on success.
std::vector<std::string> LoadCheckRules(const TCliOptions &options, TCheckRules &rules);
