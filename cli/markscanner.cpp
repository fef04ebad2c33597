#include "markscanner.h"

#include "bytemarkscanner.h"
#include "checkrules.h"
#include "options.h"

std::unique_ptr<TMarkScanner> CreateMarkScanner(TCliEncoding encoding, const TCheckRules &rules)
{
    switch (encoding) {
    case TCliEncoding::Bytes:
        break;
    case TCliEncoding::Utf8:
        break; // TODO utf-8 rules
    }
    return std::make_unique<TByteMarkScanner>(rules.MarkedBytes);
}
