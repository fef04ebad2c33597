// A growable block of bytes that is never zero-filled: the new content of a
// document of up to some GiB is written once, not cleared first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

class TByteBuffer {
public:
    TByteBuffer() = default;
    ~TByteBuffer();
    TByteBuffer(TByteBuffer &&other) noexcept;
    TByteBuffer &operator=(TByteBuffer &&other) noexcept;
    TByteBuffer(const TByteBuffer &) = delete;
    TByteBuffer &operator=(const TByteBuffer &) = delete;

    const std::uint8_t *Data() const { return FData; }
    std::size_t Size() const { return FSize; }
    // Makes room for at least capacity bytes in all; throws std::bad_alloc.
    void Reserve(std::size_t capacity);
    void Append(const std::uint8_t *data, std::size_t size);
    void Append(std::string_view text);
    // Room for count more bytes after the content, for writing in place:
    // where the first goes. Extend then makes what was written content.
    std::uint8_t *Room(std::size_t count);
    void Extend(std::size_t count) { FSize += count; }
    // Empties the buffer and keeps its memory for the next content.
    void Clear();

private:
    std::uint8_t *FData = nullptr;
    std::size_t FSize = 0;
    std::size_t FCapacity = 0;
};
