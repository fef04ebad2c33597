// What the command line prints: each finding, a summary per file and a
// total, as text lines or as one JSON object per file.
#pragma once

#include "encodingguess.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

enum class TEncoding;
enum class TCliFormat;

// What the run does to the files, which decides the words of the report.
enum class TRunKind { Check, Fix, DryRun };

struct TFinding {
    std::uint64_t Line = 0;
    std::uint64_t Column = 0;
    std::uint64_t Offset = 0;
    std::string Name;
    std::string_view Bytes;
    // The class of the finding: "bidi", "lookalikes", ...
    const char *Class = "";
    // With --fix: the bytes put in the unit's place, when it has a
    // substitution.
    const std::string *Replacement = nullptr;
    // With --fix: why the unit is left although it has a substitution.
    std::string Left;
};

struct TFileSummary {
    std::uint64_t Marked = 0;   // marked units found
    std::uint64_t Listed = 0;   // of them, printed
    std::uint64_t Replaced = 0; // with --fix: given their substitution
    // Marked units in the result: with --check all of them.
    std::uint64_t Left = 0;
    // Why the file could not be read or written to the end; empty when it
    // could.
    std::string Error;
    // Something the user should know of the file's fix; empty when nothing.
    std::string Note;
    // The encoding a file that is not UTF-8 looks like written in.
    TEncodingGuess Detected;
    // Left out unread as binary (TListing::SkipBinary): nothing was reported.
    bool Skipped = false;
};

class TReport {
public:
    virtual ~TReport() = default;
    // Whether findings are printed at all (their lines and names then need
    // not be worked out).
    virtual bool ListsFindings() const = 0;
    // Whether --check should also give each finding its substitution (a
    // report that offers fixes).
    virtual bool WantsReplacements() const { return false; }
    // A file begins, read in the encoding (Bytes or UTF-8; with Auto, the
    // one its content chose).
    virtual void BeginFile(const std::string &file, TEncoding encoding) = 0;
    virtual void Finding(const std::string &file, const TFinding &finding) = 0;
    virtual void EndFile(const std::string &file, const TFileSummary &summary) = 0;
    // A file that could not be opened; nothing else is printed for it.
    virtual void FileError(const std::string &file, const std::string &reason) = 0;
    virtual void Total(const TFileSummary &all, std::uint64_t files, std::uint64_t filesMarked,
                       std::uint64_t filesFailed) = 0;
};

// The report on standard output for the chosen format; -q gives one that
// prints nothing.
std::unique_ptr<TReport> CreateReport(TCliFormat format, bool quiet, TRunKind kind);

// "C2 A0": the bytes in upper-case hexadecimal pairs, added to text.
void AppendHexBytes(std::string &text, std::string_view bytes);
std::string HexBytes(std::string_view bytes);
// The file's name as the report shows it: "<stdin>" for "-".
std::string_view DisplayName(const std::string &file);
// The same for a line of text: a name holding control characters (a line
// feed would start a line of its own) is written as the shell quotes it,
// $'...' with C escapes (\n, \t, \xHH; \\ and \' for themselves).
std::string QuotedName(const std::string &file);
// "looks like Windows-1252 (confidence 85%); --fix --convert-from=windows-1252
// converts it to UTF-8", or "might be ..." for a weak guess.
std::string DetectedText(const TEncodingGuess &guess);

