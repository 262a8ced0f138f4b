#pragma once
// PNG encoding of screen pictures, in memory.

#include <cstdint>
#include <vector>

#include "core/result.hpp"
#include "platform/screen.hpp"

namespace vh::platform {

// The picture as an 8-bit RGBA PNG. level is zlib's compression level, 0 (none) to 9 (smallest);
// 1 is fast and still small for screen content. Fails on an empty picture, a byte count that
// does not match the size, or a level outside 0-9.
Result<std::vector<std::uint8_t>> encode_png(const RgbaImage& image, int level = 1);

}  // namespace vh::platform
