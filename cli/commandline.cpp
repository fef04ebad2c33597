#include "commandline.h"

#include "checkfile.h"
#include "checkrules.h"
#include "convertfile.h"
#include "checkstaged.h"
#include "gitdiff.h"
#include "gitindex.h"
#include "filerules.h"
#include "filejobs.h"
#include "fixfile.h"
#include "recordedreport.h"
#include "report.h"
#include "treewalk.h"
#include "utf8decoder.h"

#include <QCoreApplication>
#include <limits>
#include <thread>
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

// What became of one file: its summary, and with several jobs what it
// reported, kept until the files before it are printed.
struct TFileOutcome {
    TFileSummary Summary;
    std::unique_ptr<TRecordedReport> Recorded;
    std::string RuleError;
    bool Untouched = false; // with --diff: a file the change does not touch
};

// Goes through the files (with --staged, their blobs in git's index,
// named by staged) on the run's threads, printing them in their order;
// returns the exit status.
// files: the files, given or found in folders, which a walk on another
// thread may still be adding to (walker; its errors go to walkErrors).
int RunFiles(const TCliOptions &options, const TCheckRules &rules, const std::vector<TStagedFile> &staged,
             const TGitDiff *diff, TWalkedFiles &files, std::jthread &walker, const std::vector<std::string> &walkErrors)
{
    const TRunKind kind = RunKindOf(options);
    const std::unique_ptr<TReport> report = CreateReport(options.Format, options.Quiet, kind);
    // The number of files, unless a walk is still finding them.
    const std::size_t count = options.Staged     ? staged.size()
                              : walker.joinable() ? std::numeric_limits<std::size_t>::max()
                              : files.Exists(1)   ? 2
                                                  : 1;
    const unsigned jobs = count <= 1 ? 1 : options.Jobs.value_or(DefaultJobCount());
    // Each thread finds the .editorconfig rules with its own lookup.
    std::vector<std::unique_ptr<TFileRules>> fileRules;
    for (unsigned i = 0; i < std::max(jobs, 1u); ++i)
        fileRules.push_back(std::make_unique<TFileRules>(rules, options.Encoding));
    const auto work = [&](const TFileJob &job) {
        const std::size_t i = job.Index;
        TFileOutcome outcome;
        const std::string &file = options.Staged ? staged[i].Name : files.At(i).Path;
        TReport *target = report.get();
        if (jobs > 1) {
            outcome.Recorded = std::make_unique<TRecordedReport>(*report, [&job] { job.WaitForTurn(); });
            target = outcome.Recorded.get();
        }
        TListing listing{*target, options.MaxPerFile, nullptr, !options.Staged && files.At(i).Walked && !options.Binary,
                         options.Strict};
        listing.FirstFindingSettles = options.Quiet && options.Action == TCliAction::Check;
        listing.Walked = !options.Staged && files.At(i).Walked;
        if (diff) {
            // A file the change does not touch has no finding to report.
            const std::string path = options.Staged && staged[i].Blob.rfind(":./", 0) != 0
                                         ? staged[i].Blob.substr(1)
                                         : diff->TopRelative(file);
            listing.Lines = diff->ForPath(path);
            if (!listing.Lines) {
                outcome.Untouched = true;
                return outcome;
            }
        }
        TEncoding encoding = TEncoding::Auto;
        const TCheckRules &forFile = fileRules[job.Worker]->For(file, encoding, outcome.RuleError);
        if (!outcome.RuleError.empty())
            return outcome;
        outcome.Summary = options.Staged            ? CheckStaged(staged[i], encoding, forFile, listing)
                          : kind == TRunKind::Check ? CheckFile(file, encoding, forFile, listing)
                                                    : FixFile(file, encoding, forFile, kind, listing);
        return outcome;
    };
    TFileSummary all;
    std::uint64_t filesMarked = 0;
    std::uint64_t filesChecked = 0;
    std::uint64_t filesFailed = 0;
    const auto done = [&](std::size_t i, TFileOutcome &outcome) {
        const std::string &file = options.Staged ? staged[i].Name : files.At(i).Path;
        const TFileSummary &summary = outcome.Summary;
        if (outcome.Untouched || summary.Skipped)
            return;
        ++filesChecked;
        if (!outcome.RuleError.empty()) {
            PrintError(QuotedName(file) + ": " + outcome.RuleError);
            ++filesFailed;
            return;
        }
        if (outcome.Recorded)
            outcome.Recorded->Replay();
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
    };
    if (options.Staged)
        RunFileJobs<TFileOutcome>(count, jobs, work, done);
    else
        RunFileJobs<TFileOutcome>([&](std::size_t i) { return files.Exists(i); }, jobs, work, done);
    if (walker.joinable())
        walker.join();
    for (const std::string &error : walkErrors)
        PrintError(error);
    filesFailed += walkErrors.size();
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
        const TConversionOutcome outcome = ConvertFile(file, *options.ConvertFrom, options.DryRun, options.ByteOrderMark);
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
    // --diff of the work tree sets its gits going first: they run while the
    // program reads its rules.
    std::vector<std::string> walkErrors;
    std::vector<TRunFile> found;
    TGitDiff diff;
    const bool diffOfTree = options.Diff && !options.Staged && !options.ConvertFrom;
    if (diffOfTree) {
        found = ExpandRunFiles(options.Files, walkErrors);
        std::vector<std::string> names;
        for (const TRunFile &file : found)
            names.push_back(file.Path);
        diff.Start(*options.Diff, false, &names);
    }
    // Every check and fix builds the engine's tables for UTF-8 text with
    // the default classes (once, shared by all files): made on a thread of
    // their own from the start, they are ready by the time the first file
    // is scanned, rather than made after the rules, the walk and the gits.
    std::jthread tables;
    if (!options.ConvertFrom)
        tables = std::jthread([] { const TUtf8Marker marker{TUtf8Rules{}}; });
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
    // Folders given are walked for their files: on a thread of its own
    // while the files found are checked, unless --diff needs them all
    // first.
    TWalkedFiles files;
    std::jthread walker;
    if (!options.Staged && !options.Diff && AnyFolder(options.Files)) {
        walker = std::jthread([&] {
            ExpandRunFiles(options.Files, walkErrors, [&](TRunFile file) { files.Add(std::move(file)); });
            files.Close();
        });
    } else if (!options.Staged) {
        if (!diffOfTree)
            found = ExpandRunFiles(options.Files, walkErrors);
        if (options.Diff) {
            std::string error;
            if (!diff.Finish(error)) {
                PrintError("--diff: " + error);
                return esTrouble;
            }
            if (options.Files.empty())
                for (std::string &name : diff.ChangedFiles())
                    found.push_back({std::move(name), false});
        }
        for (TRunFile &file : found)
            files.Add(std::move(file));
        files.Close();
    }
    if (options.Staged && options.Diff) {
        std::string error;
        if (!diff.Load(*options.Diff, true, error)) {
            PrintError("--diff: " + error);
            return esTrouble;
        }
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
    return RunFiles(options, rules, staged, options.Diff ? &diff : nullptr, files, walker, walkErrors);
}
