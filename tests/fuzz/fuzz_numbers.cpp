// Number conversion in radix 2..16: the first byte picks the radix, the
// next four a value that must survive the round trip, the rest is text to
// parse.
#include "hexeditor_types.h"
#include "offsetformat.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 5)
        return 0;
    const Byte radix = Byte(2 + data[0] % 15);
    std::uint32_t value = 0;
    std::memcpy(&value, data + 1, sizeof value);
    const Byte minLen = Byte(data[0] >> 4);
    const QString digits = IntToRadix(value, radix, minLen);
    if (std::uint32_t(RadixToInt(digits, radix)) != value || digits.size() < minLen)
        std::abort();
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data + 5), qsizetype(size - 5));
    try {
        RadixToInt(text, radix);
    } catch (const EHexEditor &) {
    }
    return 0;
}
