// The data store: the document in a gap buffer.
//
// One block of mapped anonymous memory holds the bytes before the gap, the
// gap, and the bytes after it. Inserting and removing at the gap cost only
// the bytes inserted; moving the gap costs the distance moved. Typing keeps
// the gap at the caret, so a keystroke never moves the rest of the document.
// Reads and writes of ranges copy across the gap in two pieces and leave it
// where it is; only a caller that needs one contiguous range (Contiguous,
// MoveData) makes the gap step out of that range, to its nearer end.
//
// Nothing is zero-filled on our side: bytes that SetSize adds have no
// defined value until written. Setting the size to 0 gives the memory back.
//
// A document can also start as a private mapping of its file (MapFile):
// opening then costs no copy, and the pages become the document's own in
// the background (THexFileDetach). Such a block is reserved at the largest
// size a document and its gap can reach, so that it never moves or grows
// by remapping; the memory is taken only as pages are written.
#pragma once

#include "documentspans.h"
#include "streams.h"
#include "types.h"

#include <functional>
#include <memory>

class THexFileDetach;
class TLeasedFile;

class THexMemoryStream : public TStream {
public:
    THexMemoryStream();
    ~THexMemoryStream() override;
    THexMemoryStream(const THexMemoryStream &) = delete;
    THexMemoryStream &operator=(const THexMemoryStream &) = delete;

    // Stream access at the position, across the gap.
    std::int64_t Read(void *buffer, std::int64_t count) override;
    std::int64_t Write(const void *buffer, std::int64_t count) override;
    std::int64_t Size() const override { return FSize; }
    // Grows or cuts the document at its end.
    void SetSize(std::int64_t size) override;
    // Makes room for the document to grow to size without taking more
    // memory from the system on the way; the size stays.
    void Reserve(std::int64_t size);
    // Bytes of memory held for the document and the gap.
    std::int64_t Capacity() const { return FCapacity; }
    // Where the gap lies, as a document position.
    std::int64_t GapPosition() const { return FGapStart; }

    // Makes the leased file the whole document, mapped instead of read.
    // False, with the store empty, when the system cannot map it; the
    // caller then reads the file. piecesReady is called from another
    // thread whenever AdoptFilePieces has work.
    bool MapFile(std::unique_ptr<TLeasedFile> file, std::function<void()> piecesReady);
    // Enters the pages of a mapped file's range now, instead of one stop per
    // page when they are first read.
    void EnterFilePages(std::int64_t position, std::int64_t count);
    // Lets the file's part of the document be replaced by the document's
    // own memory in the background; until then the file stays leased.
    void StartFileDetach();
    // Puts the pieces of own memory prepared so far in place.
    void AdoptFilePieces();
    // Whether no part of the document maps its file any more and the lease
    // is given back; true for a store that mapped nothing.
    bool FileDetached() const;
    // Starts the replacement and waits until it has ended.
    void WaitFileDetached();

    // What another program did to a mapped file before the document had
    // all of it as its own memory (possible only once the system broke the
    // lease): the document positions [UnreadableFirst, UnreadableEnd) that
    // could not be read any more and are zero, and whether the file was
    // changed, so that the document may hold some of its new bytes.
    struct TFileTrouble {
        bool Changed = false;
        std::int64_t UnreadableFirst = 0;
        std::int64_t UnreadableEnd = 0;
        bool Any() const { return Changed || UnreadableFirst < UnreadableEnd; }
    };
    TFileTrouble FileTrouble() const;

    // The document is addressed by signed 32-bit positions.
    static constexpr std::int64_t MaxSize = 2147483647;

    // The document as its two sides of the gap, in place.
    TDocumentSpans Spans() const { return Range(0, FSize); }
    // count bytes from position as up to two pieces in place; raises
    // EHexEditor "Data position/length out of data bounds" outside the store.
    TDocumentSpans Range(std::int64_t position, std::int64_t count) const;
    // Copies out of / into the document, leaving the gap where it is.
    void CopyOut(std::int64_t position, void *buffer, std::int64_t count) const;
    void CopyIn(std::int64_t position, const void *buffer, std::int64_t count);
    // The address of one byte.
    Byte *ByteAddress(std::int64_t position) const;
    // The address of count contiguous bytes from position; the gap leaves
    // the range when it lies inside.
    Byte *Contiguous(std::int64_t position, std::int64_t count);

    // Inserts count bytes at position, copied from buffer or zero when
    // buffer is null.
    void Insert(std::int64_t position, const void *buffer, std::int64_t count);
    // Removes count bytes from position.
    void Remove(std::int64_t position, std::int64_t count);
    // Moves count bytes inside the document; the ranges may overlap.
    void MoveData(std::int64_t toPos, std::int64_t fromPos, std::int64_t count);

private:
    std::int64_t GapLength() const { return FGapEnd - FGapStart; }
    std::int64_t AfterLength() const { return FCapacity - FGapEnd; }
    void CheckRange(std::int64_t position, std::int64_t count) const;
    // The document position of a block offset; a gap offset gives the gap's position.
    std::int64_t PositionOfOffset(std::int64_t offset) const;
    // Moves the gap so that it starts at position: costs the distance.
    void MoveGapTo(std::int64_t position);
    // Makes the gap hold at least count bytes.
    void ReserveGap(std::int64_t count);
    // Hands the pages deep inside a large gap back to the system.
    void TrimGap();
    // Gives back the pages of [first, last) (page-aligned offsets).
    void ReleasePages(std::int64_t first, std::int64_t last);
    void Release();

    Byte *FMemory = nullptr;
    std::int64_t FCapacity = 0;
    std::int64_t FSize = 0;
    std::int64_t FGapStart = 0;
    std::int64_t FGapEnd = 0;
    // Bytes of address space reserved for a mapped file's block; 0 for a
    // block that grows by remapping.
    std::int64_t FReserved = 0;
    // The part of a mapped block that maps the file, rounded to pages.
    std::int64_t FFileBytes = 0;
    std::unique_ptr<THexFileDetach> FDetach;
};
