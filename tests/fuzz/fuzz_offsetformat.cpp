// The offset format on any text: parsing it, then formatting offsets and
// fitting the automatic width with whatever it accepted.
#include "hexeditor_types.h"
#include "offsetformat.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    THexOffsetFormat format;
    try {
        ParseOffsetFormat(format, text, TOffsetUnitSources());
    } catch (const EHexEditor &) {
        return 0;
    }
    for (const std::uint32_t position : {0u, 1u, 0x7FFFFFFFu, 0xFFFFFFFFu}) {
        FormatOffset(format, position, false);
        FormatOffset(format, position, true);
    }
    FitAutoWidth(format, 0xFFFFFFFFu);
    FormatOffset(format, 12345, false);
    return 0;
}
