/*
 * Streams a staged blob from a "git cat-file blob" subprocess into a block reader and checks it
 * with CheckOpened, just as a file on disk is checked. If git cannot be started, or the first read
 * gives no data together with an error from git or the reader, that reason is reported under the
 * file's name and returned before any finding.
 */
#include "checkstaged.h"

#include "blockreader.h"
#include "checkfile.h"
#include "gitindex.h"
#include "gitprocess.h"

TFileSummary CheckStaged(const TStagedFile &file, TEncoding encoding, const TCheckRules &rules, TListing listing)
{
    TFileSummary failed;
    TGitStream git;
    if (!git.Start({"cat-file", "blob", file.Blob}, failed.Error)) {
        listing.Report.FileError(file.Name, failed.Error);
        return failed;
    }
    TBlockReader reader;
    reader.OpenHandle(git.TakeHandle());
    // A blob git cannot give comes as no data and a complaint: it is told
    // before anything of the file is reported.
    if (!reader.First()) {
        failed.Error = git.Finish();
        if (failed.Error.empty())
            failed.Error = reader.Error();
        if (!failed.Error.empty()) {
            // Either message git gives for a path missing from the index becomes the one short
            // reason shown.
            if (failed.Error.find("does not exist") != std::string::npos
                || failed.Error.find("exists on disk, but not in") != std::string::npos)
                failed.Error = "not in git's index";
            listing.Report.FileError(file.Name, failed.Error);
            return failed;
        }
    }
    TFileSummary summary = CheckOpened(file.Name, reader, encoding, rules, listing);
    // Git's exit is collected only after the check, and an error from the check itself takes
    // precedence over git's.
    if (summary.Error.empty())
        summary.Error = git.Finish();
    return summary;
}
