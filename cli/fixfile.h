// --fix of one file: gives every marked unit that has a substitution its
// replacement, as the window's "Fix all" does, and writes the result with
// the safe save; a file that needs no change is not touched.
#pragma once

#include "checkfile.h"
#include "report.h"

#include <string>

struct TCheckRules;
class TMarkScanner;

// Reports the file from its first line to its summary, or the reason it
// cannot be opened or written; with TRunKind::DryRun nothing is written.
TFileSummary FixFile(const std::string &file, const TMarkScanner &scanner, const TCheckRules &rules, TRunKind kind,
                     TListing listing);
