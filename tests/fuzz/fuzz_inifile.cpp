// The INI reader on any bytes: parsing, looking keys up, and reading their
// values as integers.
#include "inifile.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray content(reinterpret_cast<const char *>(data), qsizetype(size));
    const QList<TIniKey> keys = ParseIniText(content);
    for (const TIniKey &key : keys)
        ParseIniInteger(key.Value);
    ParseIniInteger(QString::fromUtf8(content));
    return 0;
}
