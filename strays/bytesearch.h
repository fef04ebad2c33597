// Finding a run of bytes (a needle of a few bytes, such as a marker word)
// in a buffer at memory speed: 32 positions at a time test the needle's
// first and last bytes, and only where both match are the bytes between
// compared. Text rarely holds both at the right distance, so the search
// runs near the speed of reading the buffer, where a general search slows
// down on text rich in the first byte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// The first position of needle in data[0, size); -1 when it is not there
// (an empty needle is found at 0).
std::ptrdiff_t FindBytes(const std::uint8_t *data, std::size_t size, std::string_view needle);
