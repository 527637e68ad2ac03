#pragma once
// The fixed pictures the picker test double hands out, made the same way in the
// double and in the tests that check what arrived: packed 24-bit bitmaps of odd
// widths (padded rows) with different resolutions, one without any.

#include <cstdint>
#include <vector>

#include "dib/little_endian.h"

namespace vx::test {

struct PictureShape {
    std::int32_t width;
    std::int32_t height;
    std::int32_t pelsPerMeter;
};

inline constexpr PictureShape kShapes[] = {{37, 20, 2835}, {16, 9, 3937}, {5, 3, 0}};
inline constexpr int kPictures = 3;

// Picture `k` (0-based, below kPictures) as one packed block: header, then rows.
inline std::vector<std::uint8_t> PackedPicture(int k) {
    const PictureShape shape = kShapes[k];
    const std::uint32_t stride = (static_cast<std::uint32_t>(shape.width) * 3 + 3) / 4 * 4;
    const std::uint32_t imageSize = stride * static_cast<std::uint32_t>(shape.height);
    std::vector<std::uint8_t> block(40 + imageSize, 0);
    vx::WriteLe32(block.data(), 40);
    vx::WriteLe32(block.data() + 4, static_cast<std::uint32_t>(shape.width));
    vx::WriteLe32(block.data() + 8, static_cast<std::uint32_t>(shape.height));
    block[12] = 1;   // planes
    block[14] = 24;  // bits per pixel
    vx::WriteLe32(block.data() + 20, imageSize);
    vx::WriteLe32(block.data() + 24, static_cast<std::uint32_t>(shape.pelsPerMeter));
    vx::WriteLe32(block.data() + 28, static_cast<std::uint32_t>(shape.pelsPerMeter));
    for (std::int32_t y = 0; y < shape.height; ++y) {
        for (std::int32_t x = 0; x < shape.width * 3; ++x)
            block[40 + y * stride + x] = static_cast<std::uint8_t>(x * 7 + y * 13 + k * 29 + 1);
    }
    return block;
}

}  // namespace vx::test
