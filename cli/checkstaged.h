// --check --staged of one file: its blob in git's index, read through a
// "git cat-file" subprocess as a stream, checked as a file would be.
#pragma once

#include "findingwalk.h"

struct TCheckRules;
struct TStagedFile;
enum class TEncoding;

// Reports the staged content under the file's name, or why git could not
// give it (a file that is not in the index, no repository).
TFileSummary CheckStaged(const TStagedFile &file, TEncoding encoding, const TCheckRules &rules, TListing listing);
