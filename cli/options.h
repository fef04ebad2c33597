// The command line's options: what the user asked for, as parsed from the
// program's arguments.
#pragma once

#include "utf8conversion.h"
#include "utf8rules.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

enum class TCliAction { Check, Fix, Help, Version, LanguageServer };
enum class TCliFormat { Text, Json, Sarif, Github };

struct TCliOptions {
    TCliAction Action = TCliAction::Check;
    bool DryRun = false;
    // --encoding; the configuration's "Encoding" when unset.
    std::optional<TEncoding> Encoding;
    // --mark; the configuration's "Mark" when unset.
    std::optional<TMarkClasses> Mark;
    // The configuration file named by --config; the window's otherwise.
    std::optional<std::string> ConfigFile;
    // The most findings listed per file; all of them when unset.
    std::optional<std::uint64_t> MaxPerFile;
    TCliFormat Format = TCliFormat::Text;
    // --convert-from: with --fix, the encoding files are converted from to
    // UTF-8 ("auto": the one each file looks like), instead of a fix.
    std::optional<std::string> ConvertFrom;
    // --add-bom, --remove-bom: with --convert-from, what becomes of the
    // byte-order mark at the start of the result.
    TByteOrderMark ByteOrderMark = TByteOrderMark::Keep;
    bool Quiet = false;
    // --staged: the content in git's index rather than in the files.
    bool Staged = false;
    // --diff[=REF]: only the lines changed since REF (HEAD by default).
    std::optional<std::string> Diff;
    // -j, --jobs: the files checked at once; one per processor when unset.
    std::optional<unsigned> Jobs;
    // --binary: files found in folders are checked also when they look
    // binary.
    bool Binary = false;
    // --strict: an inline "sorvane-allow" that allows nothing is a finding.
    bool Strict = false;
    // The files as given, byte for byte; "-" is standard input; a folder
    // stands for the files in it.
    std::vector<std::string> Files;
};

// The parsed options, or the reason they are not usable.
struct TParsedOptions {
    TCliOptions Options;
    std::string Error; // empty when the options are usable
    // Whether any argument was one of the command line's options.
    bool AnyOption = false;
};

// The file name that stands for standard input.
inline const std::string StandardInputName = "-";

// Whether the arguments ask for the command line rather than the window:
// the parser below finds one of its options among them (AnyOption), so
// that whatever it takes as an option never reaches the window as a file.
bool IsCommandLineRequest(int argc, char **argv);
// Whether the arguments ask for the language server (--lsp, alone but for
// --config): the program runs it in place of the command line.
bool IsLanguageServerRequest(int argc, char **argv);
// Parses the arguments (argv[0] is the program). getopt rules: options and
// files may be mixed, "--" ends the options, "--name=value" and
// "--name value" are the same, a long option may be shortened to any
// prefix that names only it, and short ones may be joined ("-qh"). A value
// is never taken from a "--" that follows its option.
TParsedOptions ParseCliOptions(int argc, char **argv);
// The files the window opens when the arguments do not ask for the command
// line: every argument in order but the first "--", which ends the options
// here too (so "sorvane -- --check" opens a file named "--check").
std::vector<std::string> WindowFiles(int argc, char **argv);

// The text of --help and --version.
std::string CliHelpText();
std::string CliVersionText();
