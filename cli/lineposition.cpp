/*
 * Moves a TLinePosition forward through a file. AdvanceTo takes in a run of unmarked bytes by
 * counting its line ends and, when counting characters, its UTF-8 character starts; StepOver takes
 * in one marked unit. Both add to FOffset, so callers alternate them over consecutive bytes.
 */
#include "lineposition.h"

#include "linebreaks.h"
#include "utf8columns.h"

namespace {

// The characters of a run of unmarked bytes, by the engine's column rule.
std::uint64_t CharactersIn(const std::uint8_t *data, std::size_t size)
{
    return CountUtf8CharacterStarts({TByteSpan{data, size}, TByteSpan{}}, 0, size);
}

} // namespace

void TLinePosition::AdvanceTo(const std::uint8_t *block, std::uint64_t blockOffset, std::uint64_t offset, int next)
{
    // A target at or before the position reached adds nothing.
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
        // ends > 0 means FindLastLineEnd, given the same next, finds a line end, so lineStart is
        // where the run's last line begins. For the run "ab\ncd" this is 3, and "cd" gives two
        // characters and column 3.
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
    // A marked unit that ends a line starts the next line right after itself, at column 1.
    if (CountLineEnds(unit, length, next) > 0) {
        ++FLine;
        FLineStart = FOffset;
        FCharactersInLine = 0;
    } else {
        ++FCharactersInLine;
    }
}
