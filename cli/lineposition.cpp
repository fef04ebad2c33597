#include "lineposition.h"

#include "byteclassscan.h"
#include "linebreaks.h"

namespace {

// The bytes 0x80..0xBF, which continue a UTF-8 sequence.
constexpr TByteClassSet ContinuationBytes = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                             0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                             0, 0, 0, 0, 0, 0, 0, 0};

// The characters of a run of unmarked bytes: all of them start one, but the
// bytes that continue a sequence.
std::uint64_t CharactersIn(const std::uint8_t *data, std::size_t size)
{
    return size - CountInByteClass(data, 0, size, ContinuationBytes);
}

} // namespace

void TLinePosition::AdvanceTo(const std::uint8_t *block, std::uint64_t blockOffset, std::uint64_t offset, int next)
{
    if (offset <= FOffset)
        return;
    const std::uint8_t *run = block + (FOffset - blockOffset);
    const std::size_t size = std::size_t(offset - FOffset);
    const std::uint64_t ends = CountLineEnds(run, size, next);
    if (ends == 0) {
        if (FCountCharacters)
            FCharactersInLine += CharactersIn(run, size);
    } else {
        FLine += ends;
        const std::size_t lineStart = std::size_t(FindLastLineEnd(run, size, next)) + 1;
        FLineStart = FOffset + lineStart;
        if (FCountCharacters)
            FCharactersInLine = CharactersIn(run + lineStart, size - lineStart);
    }
    FOffset = offset;
}

void TLinePosition::StepOver(const std::uint8_t *unit, std::size_t length, int next)
{
    FOffset += length;
    if (CountLineEnds(unit, length, next) > 0) {
        ++FLine;
        FLineStart = FOffset;
        FCharactersInLine = 0;
    } else {
        ++FCharactersInLine;
    }
}
