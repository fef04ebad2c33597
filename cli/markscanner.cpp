#include "markscanner.h"

#include "bytemarkscanner.h"
#include "checkrules.h"
#include "utf8markscanner.h"

std::unique_ptr<TMarkScanner> CreateMarkScanner(TEncoding encoding, const TCheckRules &rules)
{
    if (encoding == TEncoding::Utf8)
        return std::make_unique<TUtf8MarkScanner>(rules.Utf8, rules.Substitutions);
    return std::make_unique<TByteMarkScanner>(rules.MarkedBytes, rules.Substitutions);
}
