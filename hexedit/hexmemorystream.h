// The data store: one contiguous block of memory holding the document.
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

    // Address of position after checking that count bytes from it lie inside
    // the store; raises EHexEditor "Data position/length out of data bounds".
    Byte *PointerAt(int position, int count) const;
    // Moves count bytes inside the store; the ranges may overlap.
    void MoveData(int toPos, int fromPos, int count);

private:
    Byte *FMemory = nullptr;
    std::int64_t FSize = 0;
    std::int64_t FCapacity = 0;
};
