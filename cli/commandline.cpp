#include "commandline.h"

#include "checkfile.h"
#include "checkrules.h"
#include "convertfile.h"
#include "checkstaged.h"
#include "gitdiff.h"
#include "gitindex.h"
#include "filerules.h"
#include "fixfile.h"
#include "report.h"

#include <QCoreApplication>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace {

enum TExitStatus { esClean = 0, esMarked = 1, esTrouble = 2 };

void PrintError(const std::string &message)
{
    std::fflush(stdout);
    std::fprintf(stderr, "sorvane: %s\n", message.c_str());
}

int UsageError(const std::string &message)
{
    PrintError(message);
    std::fputs("Try 'sorvane --help'.\n", stderr);
    return esTrouble;
}

TRunKind RunKindOf(const TCliOptions &options)
{
    if (options.Action == TCliAction::Check)
        return TRunKind::Check;
    return options.DryRun ? TRunKind::DryRun : TRunKind::Fix;
}

// Goes through the files (with --staged, their blobs in git's index,
// named by staged); returns the exit status.
int RunFiles(const TCliOptions &options, const TCheckRules &rules, const std::vector<TStagedFile> &staged,
             const TGitDiff *diff)
{
    TFileRules fileRules(rules, options.Encoding);
    const TRunKind kind = RunKindOf(options);
    const std::unique_ptr<TReport> report = CreateReport(options.Format, options.Quiet, kind);
    TListing listing{*report, options.MaxPerFile};
    TFileSummary all;
    std::uint64_t filesMarked = 0;
    std::uint64_t filesFailed = 0;
    std::uint64_t filesChecked = 0;
    const std::size_t files = options.Staged ? staged.size() : options.Files.size();
    for (std::size_t i = 0; i < files; ++i) {
        const std::string &file = options.Staged ? staged[i].Name : options.Files[i];
        if (diff) {
            // A file the change does not touch has no finding to report.
            const std::string path = options.Staged && staged[i].Blob.rfind(":./", 0) != 0
                                         ? staged[i].Blob.substr(1)
                                         : diff->TopRelative(file);
            listing.Lines = diff->ForPath(path);
            if (!listing.Lines)
                continue;
        }
        ++filesChecked;
        TEncoding encoding = TEncoding::Auto;
        std::string ruleError;
        const TCheckRules &forFile = fileRules.For(file, encoding, ruleError);
        if (!ruleError.empty()) {
            PrintError(QuotedName(file) + ": " + ruleError);
            ++filesFailed;
            continue;
        }
        const TFileSummary summary = options.Staged           ? CheckStaged(staged[i], encoding, forFile, listing)
                                     : kind == TRunKind::Check ? CheckFile(file, encoding, forFile, listing)
                                                               : FixFile(file, encoding, forFile, kind, listing);
        if (!summary.Error.empty()) {
            PrintError(QuotedName(file) + ": " + summary.Error);
            ++filesFailed;
        }
        if (!summary.Note.empty() && !options.Quiet)
            PrintError(QuotedName(file) + ": " + summary.Note);
        all.Marked += summary.Marked;
        all.Listed += summary.Listed;
        all.Replaced += summary.Replaced;
        all.Left += summary.Left;
        filesMarked += summary.Marked > 0 ? 1 : 0;
    }
    report->Total(all, filesChecked, filesMarked, filesFailed);
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        PrintError(std::string("standard output: ") + std::strerror(errno ? errno : EIO));
        return esTrouble;
    }
    if (filesFailed > 0)
        return esTrouble;
    return all.Left > 0 ? esMarked : esClean;
}

// Converts the files to UTF-8; returns the exit status.
int ConvertFiles(const TCliOptions &options)
{
    std::uint64_t failed = 0;
    for (const std::string &file : options.Files) {
        const TConversionOutcome outcome = ConvertFile(file, *options.ConvertFrom, options.DryRun);
        if (!outcome.Error.empty()) {
            PrintError(QuotedName(file) + ": " + outcome.Error);
            ++failed;
        } else if (!options.Quiet) {
            std::printf("%s: %s\n", QuotedName(file).c_str(), outcome.Done.c_str());
        }
    }
    if (std::fflush(stdout) != 0)
        return esTrouble;
    return failed > 0 ? esTrouble : esClean;
}

} // namespace

int RunCommandLine(int argc, char **argv)
{
    const TParsedOptions parsed = ParseCliOptions(argc, argv);
    if (!parsed.Error.empty())
        return UsageError(parsed.Error);
    const TCliOptions &options = parsed.Options;
    // The program runs the server itself (IsLanguageServerRequest).
    if (options.Action == TCliAction::LanguageServer)
        return UsageError("--lsp is served by the sorvane program");
    if (options.Action == TCliAction::Help || options.Action == TCliAction::Version) {
        const std::string text = options.Action == TCliAction::Help ? CliHelpText() : CliVersionText();
        std::fputs(text.c_str(), stdout);
        return std::fflush(stdout) == 0 ? esClean : esTrouble;
    }
    // Qt Core only, for the program's own path that locates sorvane.ini: no
    // display is needed or opened.
    QCoreApplication application(argc, argv);
    // A conversion needs no rules.
    if (options.ConvertFrom)
        return ConvertFiles(options);
    TCheckRules rules;
    const std::vector<std::string> errors = LoadCheckRules(options, rules);
    for (const std::string &error : errors)
        PrintError(error);
    if (!errors.empty())
        return esTrouble;
    // Findings go out in large writes, unless someone watches them come.
    static char outputBuffer[1 << 16];
    if (!isatty(STDOUT_FILENO))
        std::setvbuf(stdout, outputBuffer, _IOFBF, sizeof outputBuffer);
    TGitDiff diff;
    TCliOptions chosen = options;
    if (options.Diff) {
        std::string error;
        if (!diff.Load(*options.Diff, options.Staged, error)
            || (!options.Staged && !diff.AddUntracked(options.Files, error))) {
            PrintError("--diff: " + error);
            return esTrouble;
        }
        if (options.Files.empty() && !options.Staged)
            chosen.Files = diff.ChangedFiles();
    }
    std::vector<TStagedFile> staged;
    if (options.Staged) {
        std::string error;
        staged = StagedFiles(options.Files, error);
        if (!error.empty()) {
            PrintError("--staged: " + error);
            return esTrouble;
        }
    }
    return RunFiles(chosen, rules, staged, options.Diff ? &diff : nullptr);
}
