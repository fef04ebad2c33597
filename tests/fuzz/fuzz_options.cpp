// The option parser on any argument list (arguments split at 0 bytes): the
// window-or-command-line decision must agree with what the parser takes as
// an option, every exact spelling of an option asks for the command line,
// a "--" is never an option's value, and a second parse gives the same.
#include "options.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

const char *const ExactSpellings[] = {"--check", "--fix", "--dry-run", "--quiet", "--help", "--version", "-q", "-h"};

bool IsExactOption(const std::string &argument)
{
    for (const char *spelling : ExactSpellings)
        if (argument == spelling)
            return true;
    for (const char *valued : {"--encoding=", "--config=", "--max-per-file=", "--format="})
        if (argument.rfind(valued, 0) == 0)
            return true;
    return false;
}

bool Same(const TParsedOptions &a, const TParsedOptions &b)
{
    return a.Error == b.Error && a.AnyOption == b.AnyOption && a.Options.Files == b.Options.Files
           && a.Options.ConfigFile == b.Options.ConfigFile && a.Options.Quiet == b.Options.Quiet
           && a.Options.DryRun == b.Options.DryRun;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    std::vector<std::string> arguments{"sorvane"};
    std::string current;
    for (std::size_t i = 0; i < size && arguments.size() < 24; ++i) {
        if (data[i] == 0) {
            arguments.push_back(current);
            current.clear();
        } else {
            current += char(data[i]);
        }
    }
    arguments.push_back(current);
    std::vector<char *> argv;
    for (std::string &argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    const int argc = int(arguments.size());

    const bool commandLine = IsCommandLineRequest(argc, argv.data());
    const TParsedOptions parsed = ParseCliOptions(argc, argv.data());
    if (commandLine != parsed.AnyOption || !Same(parsed, ParseCliOptions(argc, argv.data())))
        __builtin_trap();
    bool exact = false;
    bool dashed = false;
    bool configEqualsDashes = false;
    for (std::size_t i = 1; i < arguments.size() && arguments[i] != "--"; ++i) {
        exact = exact || IsExactOption(arguments[i]);
        dashed = dashed || (arguments[i].size() > 1 && arguments[i][0] == '-');
    }
    for (const std::string &argument : arguments)
        configEqualsDashes = configEqualsDashes || (argument.rfind("--c", 0) == 0 && argument.size() > 3
                                                    && argument.substr(argument.find('=') + 1) == "--"
                                                    && argument.find('=') != std::string::npos);
    // An exact option is the command line; the window never gets an
    // argument that the parser took as an option.
    if ((exact && !commandLine) || (commandLine && !dashed))
        __builtin_trap();
    if (parsed.Error.empty() && parsed.Options.ConfigFile == "--" && !configEqualsDashes)
        __builtin_trap();
    return 0;
}
