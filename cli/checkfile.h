// --check of one file: reads it once, front to back, in blocks, and hands
// every marked unit to the report.
#pragma once

#include "findingwalk.h"

#include <string>

class TBlockReader;
struct TCheckRules;
enum class TEncoding;

// Reports the file from its first line to its summary, or the reason it
// cannot be opened; returns its counts, with Error set when it could not be
// read to the end. With Encoding Auto, the file's first block decides its
// mode.
TFileSummary CheckFile(const std::string &file, TEncoding encoding, const TCheckRules &rules, TListing listing);
// The same for data already opened, whose first block was read (First()),
// such as a blob from git's index; file is the name the report shows.
TFileSummary CheckOpened(const std::string &file, TBlockReader &reader, TEncoding encoding,
                         const TCheckRules &rules, TListing listing);
