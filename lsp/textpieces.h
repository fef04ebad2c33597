// A text that comes in pieces and mostly repeats one held already: the new
// version of a document, whose whole text each change carries. Each byte
// that comes is compared with a base text, one of the candidates given
// (the open documents); what equals a stretch of the base is kept as a
// reference to it, and only the rest is stored. A change of a few
// characters to a large document then costs a few bytes until the new
// text is built, and building it over the old version's own memory costs
// nothing more.
//
// The base is found by the bytes: the candidate that the text starts like
// the longest. After a difference the two are brought in line again by
// looking for the text's latest bytes in the base near where they would
// be, and for the base's next bytes among those stored (an insertion), so
// that an edit leaves the rest shared. A wrong guess costs memory, never
// the text: every byte referenced was compared.
#pragma once

#include <QByteArray>
#include <cstddef>
#include <memory>
#include <vector>

class TTextPieces {
public:
    using TText = std::shared_ptr<const QByteArray>;

    // capacity: the most bytes the text can have, when known: room for
    // them is set aside (touched only as bytes are stored), so that
    // storing never copies what was stored.
    explicit TTextPieces(std::vector<TText> candidates = {}, qsizetype capacity = 0);

    // The next bytes of the text.
    void Append(const char *data, std::size_t size);
    // The text's size so far.
    qsizetype Size() const { return FSize; }
    // The whole text, once all of it came. reusable: the text that the new
    // one replaces, let go of first; when it is the base and nothing else
    // holds it, the new text is built in its memory, in place.
    QByteArray Build(std::shared_ptr<QByteArray> reusable = {}) &&;

private:
    struct TPiece {
        qsizetype Target = 0;    // where it goes in the text
        qsizetype Source = 0;    // where it comes from: the base or FOwn
        qsizetype Size = 0;
        bool Shared = false;     // from the base
    };
    // Before a base is chosen: the bytes at FSize compared with every
    // candidate still alike; chooses the base once none is.
    void Prefix(const char *data, std::size_t size, std::size_t &used);
    void Choose(std::size_t matched, qsizetype at);
    void Share(qsizetype source, qsizetype size);
    void Store(const char *data, qsizetype size);
    // Looks for the latest stored bytes in the base near where they would
    // be; true when found (and the text is in line with the base again).
    bool Realign();

    std::vector<TText> FCandidates;
    TText FBase;
    bool FChosen = false;
    std::vector<TPiece> FPieces;
    QByteArray FOwn;
    qsizetype FSize = 0;
    // In line with the base: the next byte should equal FBase[FAt].
    bool FAligned = true;
    qsizetype FAt = 0;
    // Out of line: the bytes stored since, how many stored bytes make the
    // next look for the base, and the bytes looked through so far.
    qsizetype FStoredSince = 0;
    qsizetype FNextLook = 0;
    qsizetype FSearched = 0;
};
