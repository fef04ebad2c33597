/*
 * Turns the program's arguments into a TCliOptions, or into the first reason they cannot be used.
 * ParseCliOptions runs getopt_long over a copy of argv and hands each option it knows to
 * ApplyOption, which checks and stores its value with the small parsers above it. The leftover
 * arguments become the files, and CheckCombination then judges the options against each other and
 * settles whether the run checks or fixes. IsCommandLineRequest and IsLanguageServerRequest each
 * parse the arguments again to choose between the window, the command line and the language
 * server, and WindowFiles lists what the window opens.
 */
#include "options.h"

#include <charconv>
#include <cstring>
#include <getopt.h>

namespace {

// The long-only codes start at 256 so that none of them can equal the character code getopt_long
// returns for a short option such as 'j', 'q' or 'h'; each later name takes the next number.
enum TLongOnly { loDryRun = 256, loEncoding, loConfig, loMaxPerFile, loFormat, loVersion, loCheck, loFix, loConvertFrom, loAddBom, loRemoveBom, loMark, loStaged, loDiff, loBinary, loStrict, loLsp };

// "jobs", "quiet" and "help" return the same codes as -j, -q and -h, so ApplyOption handles both
// spellings in one case; the all-null entry marks the table's end for getopt_long.
const option LongOptions[] = {
    {"check", no_argument, nullptr, loCheck},
    {"fix", no_argument, nullptr, loFix},
    {"dry-run", no_argument, nullptr, loDryRun},
    {"convert-from", required_argument, nullptr, loConvertFrom},
    {"add-bom", no_argument, nullptr, loAddBom},
    {"remove-bom", no_argument, nullptr, loRemoveBom},
    {"encoding", required_argument, nullptr, loEncoding},
    {"config", required_argument, nullptr, loConfig},
    {"max-per-file", required_argument, nullptr, loMaxPerFile},
    {"format", required_argument, nullptr, loFormat},
    {"mark", required_argument, nullptr, loMark},
    {"staged", no_argument, nullptr, loStaged},
    {"diff", optional_argument, nullptr, loDiff},
    {"jobs", required_argument, nullptr, 'j'},
    {"binary", no_argument, nullptr, loBinary},
    {"strict", no_argument, nullptr, loStrict},
    {"quiet", no_argument, nullptr, 'q'},
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, loVersion},
    {"lsp", no_argument, nullptr, loLsp},
    {nullptr, 0, nullptr, 0},
};

// The match is exact and case-sensitive, so "UTF-8" is refused while "utf8" is taken as "utf-8";
// on false, encoding keeps whatever it held before.
bool ParseEncoding(const std::string &text, std::optional<TEncoding> &encoding)
{
    if (text == "bytes")
        encoding = TEncoding::Bytes;
    else if (text == "utf-8" || text == "utf8")
        encoding = TEncoding::Utf8;
    else if (text == "auto")
        encoding = TEncoding::Auto;
    else
        return false;
    return true;
}

// Like ParseEncoding: exact, lower-case names only, and format is left untouched when the text
// names none.
bool ParseFormat(const std::string &text, TCliFormat &format)
{
    if (text == "text")
        format = TCliFormat::Text;
    else if (text == "json")
        format = TCliFormat::Json;
    else if (text == "sarif")
        format = TCliFormat::Sarif;
    else if (text == "github")
        format = TCliFormat::Github;
    else
        return false;
    return true;
}

// Decimal digits only, and all of the text must be used: "12" gives 12, "12x" fails because stop
// points at 'x', "" fails, "-3" fails for an unsigned type, and a number past the largest
// std::uint64_t fails as out of range.
bool ParseCount(const std::string &text, std::uint64_t &count)
{
    const char *end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, count);
    return !text.empty() && error == std::errc() && stop == end;
}

// Applies one option; returns the reason when it is not usable.
std::string ApplyOption(int code, const char *value, TCliOptions &options, bool &check, bool &fix)
{
    // value is null for options without an argument and for --diff given without "=", so text is
    // then empty.
    const std::string text = value ? value : "";
    switch (code) {
    case loCheck: check = true; break;
    case loFix: fix = true; break;
    case loDryRun: options.DryRun = true; break;
    case loStaged: options.Staged = true; break;
    // With optional_argument getopt gives a value only as "--diff=REF"; "--diff REF" leaves value
    // null, so Diff becomes HEAD and REF is left as a file, while "--diff=" gives an empty but
    // non-null value and is refused.
    case loDiff:
        if (value && text.empty())
            return "--diff= needs a commit";
        options.Diff = value ? text : std::string("HEAD");
        break;
    case loBinary: options.Binary = true; break;
    case loStrict: options.Strict = true; break;
    // Zero and anything above 1024 are refused; the upper bound also keeps the cast to unsigned
    // exact.
    case 'j': {
        std::uint64_t jobs = 0;
        if (!ParseCount(text, jobs) || jobs == 0 || jobs > 1024)
            return "-j must be a number of jobs from 1 to 1024, not '" + text + "'";
        options.Jobs = unsigned(jobs);
        break;
    }
    case 'q': options.Quiet = true; break;
    case 'h': options.Action = TCliAction::Help; break;
    // Help outranks Version, and both outrank LanguageServer, whatever order they come in: "-h
    // --version" stays Help, and "--version -h" becomes Help because 'h' always overwrites Action.
    case loVersion:
        if (options.Action != TCliAction::Help)
            options.Action = TCliAction::Version;
        break;
    case loLsp:
        if (options.Action != TCliAction::Help && options.Action != TCliAction::Version)
            options.Action = TCliAction::LanguageServer;
        break;
    case loEncoding:
        if (!ParseEncoding(text, options.Encoding))
            return "--encoding must be bytes, utf-8 or auto, not '" + text + "'";
        break;
    case loFormat:
        if (!ParseFormat(text, options.Format))
            return "--format must be text, json, sarif or github, not '" + text + "'";
        break;
    case loConvertFrom:
        if (text.empty())
            return "--convert-from needs an encoding (or auto)";
        options.ConvertFrom = text;
        break;
    // Repeating the same flag is accepted; giving the other one after one is set is refused, since
    // Keep is the only state either may change.
    case loAddBom:
    case loRemoveBom: {
        const TByteOrderMark mark = code == loAddBom ? TByteOrderMark::Add : TByteOrderMark::Remove;
        if (options.ByteOrderMark != TByteOrderMark::Keep && options.ByteOrderMark != mark)
            return "--add-bom and --remove-bom exclude each other";
        options.ByteOrderMark = mark;
        break;
    }
    // On failure ParseMarkClasses puts the item it could not read into bad, which the message
    // quotes next to the list of every class.
    case loMark: {
        TMarkClasses classes;
        std::string bad;
        if (!ParseMarkClasses(text, classes, bad))
            return "--mark: '" + bad + "' is not a class; use a list of " + MarkClassList(TMarkClasses::All())
                   + " or all";
        options.Mark = classes;
        break;
    }
    case loConfig:
        if (text.empty())
            return "--config needs a file name";
        options.ConfigFile = text;
        break;
    // Zero is accepted here; no lower bound is checked.
    case loMaxPerFile: {
        std::uint64_t count = 0;
        if (!ParseCount(text, count))
            return "--max-per-file must be a whole number, not '" + text + "'";
        options.MaxPerFile = count;
        break;
    }
    }
    // The switch needs no default: getopt_long returns only the codes in LongOptions and the short
    // string, and ParseCliOptions handles '?' and ':' before calling. An empty string means the
    // option was usable.
    return {};
}

// The checks that concern the options together.
std::string CheckCombination(TCliOptions &options, bool check, bool fix)
{
    // Help and Version skip every check below, so other options given with them are never judged.
    if (options.Action == TCliAction::Help || options.Action == TCliAction::Version)
        return {};
    // The server reads its documents from the client, nothing else.
    if (options.Action == TCliAction::LanguageServer)
        return check || fix || !options.Files.empty() ? "--lsp takes no files and neither --check nor --fix" : "";
    // Equal flags mean both or neither were given, and exactly one is required.
    if (check == fix)
        return check ? "--check and --fix exclude each other" : "give --check or --fix";
    // Action is only settled here; until now ApplyOption left it at its default of Check unless
    // help, version or the server was asked for.
    options.Action = fix ? TCliAction::Fix : TCliAction::Check;
    if (options.DryRun && !fix)
        return "--dry-run goes with --fix";
    if (options.ConvertFrom && !fix)
        return "--convert-from goes with --fix";
    if (options.ConvertFrom && options.Format != TCliFormat::Text)
        return "--convert-from prints text only";
    if (options.ByteOrderMark != TByteOrderMark::Keep && !options.ConvertFrom)
        return std::string(options.ByteOrderMark == TByteOrderMark::Add ? "--add-bom" : "--remove-bom")
               + " goes with --convert-from";
    if (fix && (options.Format == TCliFormat::Sarif || options.Format == TCliFormat::Github))
        return "--format=sarif and --format=github go with --check";
    // The index is not changed in place: a fix belongs in the work tree.
    if (options.Staged && fix)
        return "--staged checks git's index and cannot take --fix (fix the files, then stage them)";
    if (options.Diff && fix)
        return "--diff goes with --check";
    if (options.Strict && fix)
        return "--strict goes with --check";
    // git supplies the files for --staged and --diff, so an empty list is fine here; only standard
    // input is refused.
    if (options.Staged || options.Diff) {
        for (const std::string &file : options.Files)
            if (file == StandardInputName)
                return std::string(options.Staged ? "--staged" : "--diff") + " reads files through git and cannot take standard input";
        return {};
    }
    // Without git, at least one file is required.
    if (options.Files.empty())
        return "no files given (\"-\" reads standard input)";
    if (fix)
        for (const std::string &file : options.Files)
            if (file == StandardInputName)
                return "--fix changes files in place and cannot take standard input";
    return {};
}

} // namespace

// An option of ours with a bad or missing value still counts, so its error goes to the command
// line; an unknown option alone does not set AnyOption.
bool IsCommandLineRequest(int argc, char **argv)
{
    return ParseCliOptions(argc, argv).AnyOption;
}

// Only an error-free parse counts, and --lsp yields to -h and --version because ApplyOption ranks
// them above it.
bool IsLanguageServerRequest(int argc, char **argv)
{
    const TParsedOptions parsed = ParseCliOptions(argc, argv);
    return parsed.Error.empty() && parsed.Options.Action == TCliAction::LanguageServer;
}

// Only the first "--" is dropped; "a -- -- b" opens "a", "--" and "b".
std::vector<std::string> WindowFiles(int argc, char **argv)
{
    std::vector<std::string> files;
    bool ended = false;
    for (int i = 1; i < argc; ++i) {
        if (!ended && std::strcmp(argv[i], "--") == 0)
            ended = true;
        else
            files.emplace_back(argv[i]);
    }
    return files;
}

TParsedOptions ParseCliOptions(int argc, char **argv)
{
    // getopt reorders the arguments it is given: it gets a copy.
    std::vector<char *> arguments(argv, argv + argc);
    // getopt expects the argument array to end with a null pointer, as argv itself does.
    arguments.push_back(nullptr);
    TParsedOptions parsed;
    bool check = false;
    bool fix = false;
    // IsCommandLineRequest, IsLanguageServerRequest and a later call can each parse the same
    // arguments, so every call must restart getopt's internal state.
    optind = 0; // a full restart of getopt's scan
    // getopt must print nothing itself; every message goes into Error instead.
    opterr = 0;
    // After the first error the scan goes on only to learn whether any
    // option of ours is there.
    for (;;) {
        // The leading ':' makes a missing value return ':' instead of '?', which keeps "needs a
        // value" apart from "unknown option".
        const int code = getopt_long(argc, arguments.data(), ":qhj:", LongOptions, nullptr);
        if (code == -1)
            break;
        // optind has moved past what was just read, so optind - 1 is that argument; std::max keeps
        // the index at 1 or above.
        const char *argument = arguments[std::max(1, optind - 1)];
        std::string error;
        if (code == '?') {
            // For an unknown short option optopt holds its letter, as in "-x"; when optopt is zero
            // the whole argument is quoted.
            error = std::string("unknown option '") + (optopt ? std::string("-") + char(optopt) : argument) + "'";
        } else if (code == ':' || (optarg && optarg == arguments[std::size_t(optind - 1)] && std::strcmp(optarg, "--") == 0)) {
            // "--config -- FILE": the "--" ends the options, it is no value.
            const char *option = code == ':' ? argument : arguments[std::size_t(optind - 2)];
            // Example: for "--config -- a.ini" getopt takes "--" as the value, so optind - 1 is
            // that "--" and optind - 2 is "--config", which the message names.
            error = std::string("option '") + option + "' needs a value";
            // The argument was one of our options, so it counts toward AnyOption even though its
            // value is missing.
            parsed.AnyOption = true;
        } else {
            parsed.AnyOption = true;
            // After the first error no later option is applied; scanning continues only so that
            // AnyOption is still learned.
            if (parsed.Error.empty())
                error = ApplyOption(code, optarg, parsed.Options, check, fix);
        }
        // Only the first error is kept, so the user sees the earliest problem.
        if (parsed.Error.empty())
            parsed.Error = error;
    }
    // On an error neither the files nor the combination are looked at.
    if (!parsed.Error.empty())
        return parsed;
    // getopt has moved the arguments that are not options behind the options in the copy, keeping
    // their order, so the files are read from arguments rather than argv.
    for (int i = optind; i < argc; ++i)
        parsed.Options.Files.emplace_back(arguments[std::size_t(i)]);
    parsed.Error = CheckCombination(parsed.Options, check, fix);
    return parsed;
}

// The text documents each option ApplyOption accepts and the combinations CheckCombination allows,
// so a change to either must be reflected here.
std::string CliHelpText()
{
    return "Usage: sorvane [--] [FILE]...\n"
           "       sorvane --check [OPTIONS] [--] FILE...\n"
           "       sorvane --fix [--dry-run] [OPTIONS] [--] FILE...\n"
           "       sorvane --lsp [--config=FILE] [--mark=LIST]\n"
           "\n"
           "Without options Sorvane opens its window. --check lists the marked bytes or\n"
           "characters of each FILE by the window's rules and sorvane.ini; --fix applies\n"
           "the substitution table to them in place, with a safe save. Neither needs a\n"
           "display. A FILE of \"-\" is standard input (--check only). A FILE that is a\n"
           "folder stands for the files below it, in the order of their names, leaving\n"
           "out hidden files and folders (\".git\" among them), symbolic links, what\n"
           "\".ignore\" files and, in a git work tree, \".gitignore\" files and\n"
           "\".git/info/exclude\" exclude, and files that look binary.\n"
           "\n"
           "  --check                 list every marked byte or character\n"
           "  --fix                   replace what has a substitution; list each change\n"
           "  --lsp                   serve editors as a language server on standard\n"
           "                          input and output: findings as diagnostics, fixes\n"
           "                          as code actions (see the README)\n"
           "  --dry-run               with --fix: list what would change, change nothing\n"
           "  --convert-from=ENC      with --fix: convert each file from ENC (an encoding\n"
           "                          such as windows-1252, iso-8859-2, koi8-r,\n"
           "                          utf-16le, shift_jis, or auto for the one it looks\n"
           "                          like) to UTF-8 instead; a file that is UTF-8\n"
           "                          already, or holds bytes ENC does not map, is left\n"
           "                          as it is; line ends and a byte-order mark (BOM)\n"
           "                          stay as they were\n"
           "  --add-bom               with --convert-from: begin each converted file with\n"
           "                          a UTF-8 BOM (EF BB BF) unless it has one\n"
           "  --remove-bom            with --convert-from: leave out the BOM a converted\n"
           "                          file would begin with\n"
           "  --encoding=bytes|utf-8|auto\n"
           "                          judge single bytes or UTF-8 characters, or each\n"
           "                          file as it looks (UTF-8 when it starts with a BOM\n"
           "                          or its first 256 KiB are valid UTF-8 holding a\n"
           "                          multi-byte character); by default as \"Encoding\"\n"
           "                          of sorvane.ini says, else auto\n"
           "  --mark=LIST             the classes UTF-8 mode marks, separated by commas:\n"
           "                          invalid, controls, invisible, bidi, spaces,\n"
           "                          lookalikes, typography, nonascii (or all); by\n"
           "                          default as \"Mark\" of sorvane.ini says, else all\n"
           "                          but typography and nonascii\n"
           "  --staged                check the content staged in git's index (read\n"
           "                          through git), of the FILEs or, with none, of every\n"
           "                          added, copied or changed file; not with --fix\n"
           "  --diff[=REF]            report only findings on lines added or changed since\n"
           "                          REF (default HEAD; all lines of new files), by\n"
           "                          git diff; with --staged, the index against REF;\n"
           "                          without FILEs, the files the diff changes\n"
           "  -j, --jobs=N            check N files at once (default: one per processor);\n"
           "                          the findings of each file stay together and the\n"
           "                          files are printed in their order\n"
           "  --binary                also check files found in folders that look binary\n"
           "                          (a NUL byte in their first 256 KiB)\n"
           "  --strict                also report each inline \"sorvane-allow\" that\n"
           "                          allows nothing (class allowance)\n"
           "  --config=FILE           read FILE instead of the window's sorvane.ini\n"
           "  --max-per-file=N        list at most N findings per file (all are counted)\n"
           "  --format=text|json|sarif|github\n"
           "                          text: FILE:LINE:COLUMN lines and a summary (the\n"
           "                          default); json: JSON Lines, one object per file;\n"
           "                          sarif: one SARIF 2.1.0 log; github: GitHub Actions\n"
           "                          annotation lines (sarif and github: --check only)\n"
           "  -q, --quiet             print nothing; only the exit status counts\n"
           "  -h, --help              show this help\n"
           "      --version           show the version\n"
           "  --                      end of the options: every later argument is a\n"
           "                          FILE, also one starting with \"-\"\n"
           "\n"
           "Each finding is printed as\n"
           "  FILE:LINE:COLUMN: offset 0xOFFSET: NAME (BYTES) [CLASS]\n"
           "LINE and COLUMN count from 1; lines end at LF, CRLF or CR. In every format\n"
           "COLUMN counts characters in UTF-8 mode and bytes in Bytes mode: text, json\n"
           "and github give that count as it is; sarif declares columnKind\n"
           "unicodeCodePoints and\n"
           "counts each byte of a Bytes-mode file as one character (the file read as a\n"
           "single-byte encoding), and adds byteOffset and byteLength. With --fix in Bytes mode,\n"
           "the bytes of a UTF-8 character are left whole, and listed as left. A FILE\n"
           "whose name holds control characters is shown as the shell quotes it:\n"
           "$'...' with \\n, \\t, \\r, \\xHH, \\\\ and \\' escapes. In JSON a name that\n"
           "is not UTF-8 also comes as \"fileBytes\", its bytes in hexadecimal.\n"
           "\n"
           "The .editorconfig files above each FILE apply to it: charset utf-8 or\n"
           "utf-8-bom (UTF-8 mode) or latin1 (Bytes mode), indent_style = tab (TAB is\n"
           "not marked), sorvane_allow = U+XXXX... and sorvane_mark = nonascii. The\n"
           "mode given by --encoding, then by sorvane.ini, wins over charset.\n"
           "\n"
           "A line holding \"sorvane-allow\" and then code points or class names, in\n"
           "any comment (\"// sorvane-allow U+00A0\", \"# sorvane-allow: bidi\"),\n"
           "allows them on that line and the next: they are neither reported nor\n"
           "fixed there.\n"
           "\n"
           "--fix writes a new file in place of each one it changes: a changed file\n"
           "with other hard links keeps its old contents under those names (a message\n"
           "says so), and a file that another program changes while it is read is left\n"
           "as it is and counts as not fixed.\n"
           "\n"
           "Exit status: 0 nothing marked (after --fix: nothing left), 1 marked bytes\n"
           "found or left, 2 a usage error or a file that could not be read or written.\n";
}

// The program name and SORVANE_VERSION, followed by a newline.
std::string CliVersionText()
{
    return std::string("sorvane ") + SORVANE_VERSION + "\n";
}
