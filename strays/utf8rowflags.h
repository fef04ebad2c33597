// Tables of rows of code points (runs of 16 or 64) telling what some
// character of the row may be, so that the vector scan (utf8widemasks.h)
// answers which characters of a block need a look of their own for all of
// them at once. A character whose row holds nothing marked needs no look,
// unless its row holds look-alikes and its word holds an ASCII letter, or
// its row holds characters that may begin a run of mojibake and the next
// character's row holds characters that may continue one. A ZWJ between
// two characters whose rows hold only pictographs needs no look either, nor
// does a variation selector, ZWJ or ZWNJ after a character that the bit
// tables carried along say it is legitimate after.
//
// The answer is a superset of the characters the per-character tests would
// stop at, so that the scans look at fewer characters and judge alike.
#pragma once

#include <array>
#include <cstdint>

// What some character of a row may be.
enum TUtf8RowFlag : std::uint8_t {
    RowMarked = 1,           // marked for its properties (or with every non-ASCII character)
    RowLooksLatin = 2,       // imitating a Latin letter
    RowBeginsMojibake = 4,   // the first character of a run of mojibake
    RowContinuesMojibake = 8, // a later character of one
    // Every character of the row (not only some) may stand before, or
    // after, the ZWJ of an emoji sequence.
    RowAllBeforeEmojiJoiner = 16,
    RowAllAfterEmojiJoiner = 32,
};

struct TUtf8RowTables {
    // U+0080..U+07FF by 16 code points (code point >> 4).
    alignas(64) std::array<std::uint8_t, 128> TwoByte{};
    // U+0000..U+FFFF by 64 code points (code point >> 6).
    alignas(64) std::array<std::uint8_t, 1024> ThreeByte{};
    // U+1F000..U+1FFFF, where the emoji lie, by 64 code points.
    alignas(64) std::array<std::uint8_t, 64> Emoji{};
    // Bit tables of the first two planes, read per code point for the
    // character before a variation selector or a ZWJ or ZWNJ: one it is
    // legitimate after wherever they stand (see TUtf8CodePointBits).
    const std::uint64_t *BeforeSelector = nullptr;
    const std::uint64_t *BeforeJoiner = nullptr;
};

// The tables from bit tables of the first two planes (bit c of word c >> 6);
// a null table has no bit set.
struct TUtf8CodePointBits {
    const std::uint64_t *Marked = nullptr;
    const std::uint64_t *Looks = nullptr;
    const std::uint64_t *BeginsMojibake = nullptr;
    const std::uint64_t *ContinuesMojibake = nullptr;
    const std::uint64_t *BeforeEmojiJoiner = nullptr;
    const std::uint64_t *AfterEmojiJoiner = nullptr;
    // The characters a variation selector (VS15, VS16), and a ZWJ or ZWNJ,
    // is legitimate after, whatever follows; null when none is.
    const std::uint64_t *BeforeSelector = nullptr;
    const std::uint64_t *BeforeJoiner = nullptr;
};
TUtf8RowTables MakeUtf8RowTables(const TUtf8CodePointBits &bits);
