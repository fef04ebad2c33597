// The command line's walk over a file in blocks, with blocks of a few bytes:
// the marked units counted block by block, and --fix joined from the fixed
// blocks with what is left counted on them, must equal "Fix all" and the
// counts over the whole document at once. Input: a block size, flags for
// the encoding and the table, then the document.
#include "blockreader.h"
#include "checkrules.h"
#include "markscanner.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

namespace {

TCheckRules Rules(std::uint8_t flags)
{
    TCheckRules rules;
    rules.MarkedBytes = TByteSet::All();
    rules.MarkedBytes.RemoveRange(0x20, 0x7E);
    rules.MarkedBytes.Remove('\n');
    rules.MarkedBytes.Remove('\r');
    rules.Utf8.MarkedAscii = rules.MarkedBytes.AsciiPart();
    rules.Utf8.MarkAllNonAscii = (flags & 2) != 0;
    rules.Substitutions = DefaultSubstitutions();
    if (flags & 4) { // removals of ASCII and of invalid-looking bytes' neighbours
        rules.Substitutions.Bytes[0x01] = "";
        rules.Substitutions.CodePoints[0x01] = "";
        rules.Substitutions.CodePoints[0xE9] = "";
    }
    return rules;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 2)
        return 0;
    const std::size_t blockSize = 4 + data[0] % 29;
    const std::uint8_t flags = data[1];
    data += 2;
    size -= 2;
    const TMarkScanner scanner(flags & 1 ? TEncoding::Utf8 : TEncoding::Bytes, Rules(flags));

    const int memory = memfd_create("document", MFD_CLOEXEC);
    if (memory < 0 || write(memory, data, size) != ssize_t(size))
        __builtin_trap();
    TBlockReader reader(blockSize);
    if (!reader.Open("/proc/self/fd/" + std::to_string(memory), true))
        __builtin_trap();

    std::uint64_t marked = 0;
    std::uint64_t left = 0;
    std::string joined;
    TByteBuffer buffer;
    std::size_t keep = 0;
    while (reader.Next(keep)) {
        keep = scanner.Cut(reader.Data(), reader.Size(), reader.AtEnd());
        if (!reader.AtEnd())
            keep = scanner.FixCut(reader.Data(), keep);
        const bool first = reader.Offset() == 0;
        marked += scanner.CountMarked(reader.Data(), 0, keep, first);
        TFixAllResult fixed = scanner.FixAll(reader.Data(), keep, first, std::move(buffer));
        buffer = std::move(fixed.Bytes);
        left += scanner.CountMarked(buffer.Data(), 0, buffer.Size(), joined.empty());
        joined.append(reinterpret_cast<const char *>(buffer.Data()), buffer.Size());
    }
    close(memory);
    if (!reader.Error().empty() || !reader.ReadUnchanged())
        __builtin_trap();

    const TFixAllResult whole = scanner.FixAll(data, size, true, {});
    const std::string wholeFixed(reinterpret_cast<const char *>(whole.Bytes.Data()), whole.Bytes.Size());
    const auto *result = reinterpret_cast<const std::uint8_t *>(joined.data());
    if (marked != scanner.CountMarked(data, 0, size, true) || joined != wholeFixed
        || left != scanner.CountMarked(result, 0, joined.size(), true))
        __builtin_trap();
    return 0;
}
