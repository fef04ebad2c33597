#include "fixfile.h"

TFileSummary FixFile(const std::string &file, const TMarkScanner &scanner, const TCheckRules &, TRunKind,
                     TListing listing)
{
    return CheckFile(file, scanner, listing);
}
