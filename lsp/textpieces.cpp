#include "textpieces.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace {

// The stored bytes looked for in the base to bring the two in line again.
constexpr qsizetype LookBytes = 64;
// The distance from where they would be at which they are looked for: it
// grows with the bytes stored since the difference, within these bounds.
constexpr qsizetype MinWindow = qsizetype(64) << 10;
constexpr qsizetype MaxWindow = qsizetype(4) << 20;
// The bytes looked through, at most, for each byte stored since the
// difference (and for as many as the least window).
constexpr qsizetype SearchBudget = 4;
// The most places looked at on either side of where the stored bytes
// would be.
constexpr int MaxPlaces = 8;
// Spare capacity past which a text built in place gives memory back.
constexpr qsizetype MaxSlack = qsizetype(64) << 10;

// How many bytes a and b have alike from their start, of the first n.
std::size_t CommonLength(const char *a, const char *b, std::size_t n)
{
    constexpr std::size_t Block = 4096;
    std::size_t at = 0;
    while (n - at >= Block && std::memcmp(a + at, b + at, Block) == 0)
        at += Block;
    while (at < n && a[at] == b[at])
        ++at;
    return at;
}

// How many bytes before a and before b are alike, going back, of the n
// before them.
qsizetype CommonBefore(const char *a, const char *b, qsizetype n)
{
    constexpr qsizetype Block = 4096;
    qsizetype back = 0;
    while (n - back >= Block && std::memcmp(a - back - Block, b - back - Block, std::size_t(Block)) == 0)
        back += Block;
    while (back < n && a[-back - 1] == b[-back - 1])
        ++back;
    return back;
}

} // namespace

TTextPieces::TTextPieces(std::vector<TText> candidates, qsizetype capacity) : FCandidates(std::move(candidates))
{
    FOwn.reserve(capacity);
    std::erase_if(FCandidates, [](const TText &text) { return !text || text->isEmpty(); });
}

void TTextPieces::Append(const char *data, std::size_t size)
{
    while (size > 0) {
        std::size_t used = 0;
        if (!FChosen) {
            Prefix(data, size, used);
        } else if (!FBase) {
            used = size;
            Store(data, qsizetype(used));
        } else if (FAligned) {
            const std::size_t left = std::size_t(FBase->size() - FAt);
            used = CommonLength(data, FBase->constData() + FAt, std::min(size, left));
            Share(FAt, qsizetype(used));
            FAt += qsizetype(used);
            if (used < size) {
                FAligned = false;
                FStoredSince = 0;
                FSearched = 0;
                FNextLook = LookBytes;
            }
        } else {
            used = std::min(size, std::size_t(FNextLook - FStoredSince));
            Store(data, qsizetype(used));
            // Looks come as the stored bytes grow by a quarter, while
            // their cost stays within a few times the bytes stored.
            if (FStoredSince >= FNextLook && (FSearched > SearchBudget * (FStoredSince + MinWindow) || !Realign()))
                FNextLook = FStoredSince + std::max(LookBytes, FStoredSince / 4);
        }
        data += used;
        size -= used;
    }
}

void TTextPieces::Prefix(const char *data, std::size_t size, std::size_t &used)
{
    std::vector<std::size_t> alike(FCandidates.size());
    std::size_t most = 0;
    for (std::size_t c = 0; c < FCandidates.size(); ++c) {
        const QByteArray &text = *FCandidates[c];
        if (text.size() > FSize)
            alike[c] = CommonLength(data, text.constData() + FSize, std::min(size, std::size_t(text.size() - FSize)));
        most = std::max(most, alike[c]);
    }
    if (!FCandidates.empty() && most == size) {
        // Still alike: the candidates that differ drop out.
        std::size_t kept = 0;
        for (std::size_t c = 0; c < FCandidates.size(); ++c)
            if (alike[c] == size)
                FCandidates[kept++] = std::move(FCandidates[c]);
        FCandidates.resize(kept);
        FSize += qsizetype(size);
        used = size;
        return;
    }
    // The text now differs from all: the longest alike is the base (the
    // largest of those, as a whole text replaced most likely is).
    std::size_t chosen = FCandidates.size();
    for (std::size_t c = 0; c < FCandidates.size(); ++c)
        if (alike[c] == most && (chosen == FCandidates.size() || FCandidates[c]->size() > FCandidates[chosen]->size()))
            chosen = c;
    FChosen = true;
    if (chosen < FCandidates.size()) {
        FBase = std::move(FCandidates[chosen]);
        const qsizetype prefix = FSize;
        FSize = 0;
        Share(0, prefix + qsizetype(most));
        FAt = FSize;
    }
    FCandidates.clear();
    used = most;
}

void TTextPieces::Share(qsizetype source, qsizetype size)
{
    if (size == 0)
        return;
    if (!FPieces.empty()) {
        TPiece &last = FPieces.back();
        if (last.Shared && last.Source + last.Size == source && last.Target + last.Size == FSize) {
            last.Size += size;
            FSize += size;
            return;
        }
    }
    FPieces.push_back({FSize, source, size, true});
    FSize += size;
}

void TTextPieces::Store(const char *data, qsizetype size)
{
    if (size == 0)
        return;
    if (!FPieces.empty() && !FPieces.back().Shared && FPieces.back().Target + FPieces.back().Size == FSize)
        FPieces.back().Size += size;
    else
        FPieces.push_back({FSize, FOwn.size(), size, false});
    FOwn.append(data, size);
    FSize += size;
    FStoredSince += size;
}

bool TTextPieces::Realign()
{
    // Where the base goes on: the latest stored bytes are looked for in
    // it, at the places nearest to where they would be had the stored
    // bytes replaced as many of it; and the stored bytes are looked
    // through for where the base was left, as after an insertion. Of the
    // places found, the one that the stored bytes before it match the
    // longest wins (text that repeats itself has many places alike, the
    // true one shares the most), then the one that skips the least of the
    // base. The base is looked at only past the last stretch shared, so
    // that the shared stretches keep its order (Build relies on it).
    const std::string_view base(FBase->constData(), std::size_t(FBase->size()));
    const char *stored = FOwn.constData() + FOwn.size() - LookBytes;
    const std::string_view latest(stored, std::size_t(LookBytes));
    const qsizetype window = std::clamp(FStoredSince, MinWindow, MaxWindow);
    const qsizetype expected = FAt + FStoredSince - LookBytes;
    qsizetype found = -1;
    qsizetype before = 0;
    const auto consider = [&](qsizetype at, qsizetype alike) {
        if (found < 0 || alike > before || (alike == before && at - alike < found - before)) {
            found = at;
            before = alike;
        }
    };
    const auto alikeBefore = [&](qsizetype at) {
        return CommonBefore(stored, FBase->constData() + at, std::min(FStoredSince - LookBytes, at - FAt));
    };
    qsizetype from = std::max(FAt, expected);
    const qsizetype to = std::min(FBase->size(), expected + window + LookBytes);
    FSearched += std::max<qsizetype>(0, to - from);
    for (int tries = 0; tries < MaxPlaces && from < to; ++tries) {
        const std::size_t at = base.substr(std::size_t(from), std::size_t(to - from)).find(latest);
        if (at == std::string_view::npos)
            break;
        consider(from + qsizetype(at), alikeBefore(from + qsizetype(at)));
        from += qsizetype(at) + 1;
    }
    const qsizetype backFrom = std::max(FAt, expected - window);
    qsizetype backTo = std::min(FBase->size(), expected + LookBytes - 1);
    FSearched += std::max<qsizetype>(0, backTo - backFrom);
    for (int tries = 0; tries < MaxPlaces && backFrom < backTo; ++tries) {
        const std::size_t at = base.substr(std::size_t(backFrom), std::size_t(backTo - backFrom)).rfind(latest);
        if (at == std::string_view::npos)
            break;
        consider(backFrom + qsizetype(at), alikeBefore(backFrom + qsizetype(at)));
        backTo = backFrom + qsizetype(at) + LookBytes - 1;
    }
    if (FBase->size() - FAt >= LookBytes) {
        // An insertion: the stored bytes end with the base from where it
        // was left.
        const std::string_view run(FOwn.constData() + FOwn.size() - FStoredSince, std::size_t(FStoredSince));
        const std::string_view resumed = base.substr(std::size_t(FAt), std::size_t(LookBytes));
        FSearched += FStoredSince;
        std::size_t at = 0;
        for (int tries = 0; tries < MaxPlaces; ++tries, ++at) {
            at = run.find(resumed, at);
            if (at == std::string_view::npos)
                break;
            const qsizetype tail = FStoredSince - qsizetype(at);
            if (FAt + tail <= FBase->size() && run.substr(at) == base.substr(std::size_t(FAt), std::size_t(tail))) {
                consider(FAt + tail - LookBytes, tail - LookBytes);
                break;
            }
        }
    }
    if (found < 0)
        return false;
    // Those bytes were stored for nothing: they are shared instead.
    const qsizetype shared = before + LookBytes;
    TPiece &last = FPieces.back();
    last.Size -= shared;
    if (last.Size == 0)
        FPieces.pop_back();
    FOwn.chop(shared);
    FSize -= shared;
    Share(found - before, shared);
    FAt = found + LookBytes;
    FAligned = true;
    return true;
}

QByteArray TTextPieces::Build(std::shared_ptr<QByteArray> reusable) &&
{
    if (!FChosen) {
        // The text ended while alike to some candidates: the one of its
        // size, if any, is the base.
        FChosen = true;
        const qsizetype size = FSize;
        for (TText &candidate : FCandidates)
            if (!FBase || candidate->size() == size)
                FBase = candidate;
        FSize = 0;
        if (FBase)
            Share(0, size);
        else
            FSize = size;
        FCandidates.clear();
    }
    const bool inPlace = reusable && FBase && static_cast<const QByteArray *>(reusable.get()) == FBase.get();
    if (!inPlace)
        reusable.reset(); // the replaced text goes before the new one is made
    if (FOwn.size() == FSize) {
        // Every byte is stored: the stored bytes are the text.
        FBase.reset();
        reusable.reset();
        QByteArray text = std::move(FOwn);
        if (text.capacity() - text.size() > MaxSlack)
            text.squeeze();
        return text;
    }
    if (inPlace) {
        FBase.reset();
        if (reusable.use_count() == 1) {
            QByteArray text = std::move(*reusable);
            reusable.reset();
            const qsizetype oldSize = text.size();
            if (FSize > oldSize) {
                text.reserve(FSize);
                text.resize(FSize);
            }
            char *data = text.data();
            // Stretches moving left go from the first, those moving right
            // from the last: as the stretches keep the base's order, none
            // is overwritten before it moved. Stored bytes come last.
            for (const TPiece &piece : FPieces)
                if (piece.Shared && piece.Target < piece.Source)
                    std::memmove(data + piece.Target, data + piece.Source, std::size_t(piece.Size));
            for (auto piece = FPieces.rbegin(); piece != FPieces.rend(); ++piece)
                if (piece->Shared && piece->Target > piece->Source)
                    std::memmove(data + piece->Target, data + piece->Source, std::size_t(piece->Size));
            for (const TPiece &piece : FPieces)
                if (!piece.Shared)
                    std::memcpy(data + piece.Target, FOwn.constData() + piece.Source, std::size_t(piece.Size));
            if (FSize < oldSize)
                text.truncate(FSize);
            if (text.capacity() - text.size() > MaxSlack)
                text.squeeze();
            return text;
        }
        FBase = std::move(reusable);
    }
    QByteArray text(FSize, Qt::Uninitialized);
    for (const TPiece &piece : FPieces)
        std::memcpy(text.data() + piece.Target, (piece.Shared ? FBase->constData() : FOwn.constData()) + piece.Source,
                    std::size_t(piece.Size));
    return text;
}
