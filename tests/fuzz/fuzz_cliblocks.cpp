// The command line's walk over a file in blocks, with small blocks: the
// marked units counted block by block, and --fix joined from the fixed
// blocks with what is left counted on them, must equal "Fix all" and the
// counts over the whole document at once. Input: a block size, flags for
// the encoding and the table, a stretch, then the document, in which each
// "~" stands for a run of "x" as long as the stretch says: the blocks share
// some kilobytes of context, so only long documents have several.
#include "blockreader.h"
#include "checkrules.h"
#include "markedcount.h"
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
    if (flags & 2)
        rules.Utf8.Classes = rules.Utf8.Classes.With(TMarkClass::NonAscii);
    TSubstitutions substitutions = DefaultSubstitutions();
    if (flags & 4) { // removals of ASCII and of invalid-looking bytes' neighbours
        substitutions.Bytes[0x01] = "";
        substitutions.CodePoints[0x01] = "";
        substitutions.CodePoints[0xE9] = "";
    }
    rules.Substitutions = std::make_shared<const TSubstitutions>(std::move(substitutions));
    return rules;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *input, std::size_t inputSize)
{
    if (inputSize < 3)
        return 0;
    const std::size_t blockSize = 64 + std::size_t(input[0]) * 64;
    const std::uint8_t flags = input[1];
    const std::size_t stretch = 1 + std::size_t(input[2]) * 32;
    std::string document;
    for (std::size_t i = 3; i < inputSize; ++i) {
        if (input[i] == '~')
            document.append(stretch, 'x');
        else
            document += char(input[i]);
    }
    const auto *data = reinterpret_cast<const std::uint8_t *>(document.data());
    const std::size_t size = document.size();
    const TMarkScanner scanner(flags & 1 ? TEncoding::Utf8 : TEncoding::Bytes, Rules(flags));

    const int memory = memfd_create("document", MFD_CLOEXEC);
    if (memory < 0 || write(memory, data, size) != ssize_t(size))
        __builtin_trap();
    TBlockReader reader(blockSize);
    if (!reader.Open("/proc/self/fd/" + std::to_string(memory), true))
        __builtin_trap();
    reader.First();

    std::uint64_t marked = 0;
    TMarkedCount left(scanner);
    std::string joined;
    TByteBuffer buffer;
    scanner.ForEachBlock(
        reader,
        [&](const TBlock &block) {
            marked += scanner.CountMarked(block, block.Begin);
            TFixAllResult fixed = scanner.FixAll(block, std::move(buffer));
            buffer = std::move(fixed.Bytes);
            left.Add(buffer.Data(), buffer.Size());
            joined.append(reinterpret_cast<const char *>(buffer.Data()), buffer.Size());
            return true;
        },
        TBlockPurpose::Fix);
    close(memory);
    if (!reader.Error().empty() || !reader.ReadUnchanged())
        __builtin_trap();

    const TBlock whole{data, size, 0, size, 0};
    const TFixAllResult wholeFix = scanner.FixAll(whole, {});
    const std::string wholeFixed(reinterpret_cast<const char *>(wholeFix.Bytes.Data()), wholeFix.Bytes.Size());
    const auto *result = reinterpret_cast<const std::uint8_t *>(joined.data());
    const TBlock fixedWhole{result, joined.size(), 0, joined.size(), 0};
    if (marked != scanner.CountMarked(whole, 0) || joined != wholeFixed
        || left.Finish() != scanner.CountMarked(fixedWhole, 0))
        __builtin_trap();
    return 0;
}
