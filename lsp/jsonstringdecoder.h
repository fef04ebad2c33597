// The contents of a JSON string, decoded to UTF-8 as they come in pieces
// of any size: the string ends at the first quote that no backslash
// escapes, an escape may be cut between two pieces, and a surrogate pair
// may be written as two backslash-u escapes.
#pragma once

#include <QByteArray>
#include <cstddef>

class TJsonStringDecoder {
public:
    // Decodes bytes after the opening quote, appending the text to out,
    // up to and with the closing quote; returns how many bytes it took
    // (size when the string goes on past them).
    std::size_t Feed(const char *data, std::size_t size, QByteArray &out);
    // Whether the closing quote was read.
    bool Ended() const { return FState == TState::Ended; }
    // False once a backslash-u escape had no four hexadecimal digits (the
    // string is then not valid JSON; its end is found all the same).
    bool Valid() const { return FValid; }

private:
    enum class TState {
        Text,    // plain bytes
        Escape,  // after a backslash
        Hex,     // in the four digits of a backslash-u escape
        Ended,
    };
    // A UTF-16 unit of a backslash-u escape: paired with the high
    // surrogate before it, or kept as one, or written.
    void Unit(char32_t unit, QByteArray &out);
    // A high surrogate waiting for its low half that does not come: U+FFFD
    // (UTF-8 cannot hold it).
    void FlushHigh(QByteArray &out);

    TState FState = TState::Text;
    bool FValid = true;
    int FDigits = 0;       // hexadecimal digits read of the escape
    char32_t FUnit = 0;    // their value so far
    char32_t FHigh = 0;    // a high surrogate waiting, or 0
};
