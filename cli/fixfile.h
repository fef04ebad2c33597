// --fix of one file: gives every marked unit that has a substitution its
// replacement with the library's "Fix all" (the window's), block by block,
// and writes the result with the safe save. A file that needs no change is
// not touched.
#pragma once

#include "findingwalk.h"

#include <string>

struct TCheckRules;
enum class TEncoding;

// Reports the file from its first line to its summary, or the reason it
// cannot be opened or written; with TRunKind::DryRun nothing is written.
// Left counts the marked units of the result.
TFileSummary FixFile(const std::string &file, TEncoding encoding, const TCheckRules &rules, TRunKind kind,
                     TListing listing);
