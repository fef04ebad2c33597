// The data store: one contiguous block of memory holding the document.
//
// The block is mapped anonymous memory: large blocks are offered to the
// kernel for huge pages (a page fault per 4 KiB would dominate loading a big
// file), nothing is zero-filled on our side, and growth remaps the block
// instead of copying it. Bytes that growth adds have no defined value until
// written. Setting the size to 0 gives the memory back.
#pragma once

#include "streams.h"
#include "types.h"

class THexMemoryStream : public TStream {
public:
    THexMemoryStream();
    ~THexMemoryStream() override;
    THexMemoryStream(const THexMemoryStream &) = delete;
    THexMemoryStream &operator=(const THexMemoryStream &) = delete;

    std::int64_t Read(void *buffer, std::int64_t count) override;
    std::int64_t Write(const void *buffer, std::int64_t count) override;
    std::int64_t Size() const override { return FSize; }
    void SetSize(std::int64_t size) override;
    Byte *Memory() const { return FMemory; }
    // Bytes of memory held (at least the size).
    std::int64_t Capacity() const { return FCapacity; }

    // The document is addressed by signed 32-bit positions.
    static constexpr std::int64_t MaxSize = 2147483647;

    // Address of position after checking that count bytes from it lie inside
    // the store; raises EHexEditor "Data position/length out of data bounds".
    Byte *PointerAt(int position, int count) const;
    // Moves count bytes inside the store; the ranges may overlap.
    void MoveData(int toPos, int fromPos, int count);

private:
    void Reallocate(std::int64_t capacity);
    void Release();

    Byte *FMemory = nullptr;
    std::int64_t FSize = 0;
    std::int64_t FCapacity = 0;
};
