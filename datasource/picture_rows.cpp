/*
 * Checks a packed bitmap block once, recording its size, row order, pixel offset and padded
 * stride. It then copies whole rows out of that block from the top down, with blue and red
 * swapped. Of must succeed before CopyTopDown is used, and CopyTopDown must be given the same
 * bitmap's bytes.
 */
#include "datasource/picture_rows.h"

#include <algorithm>

#include "dib/little_endian.h"

namespace twain {
namespace {

constexpr std::size_t kHeaderSize = 40;
constexpr std::uint32_t kLargestSide = 0x10000;  // far beyond any camera picture

}  // namespace

std::optional<PictureRows> PictureRows::Of(std::span<const std::uint8_t> block) {
    if (block.size() < kHeaderSize)
        return std::nullopt;
    const std::uint32_t headerSize = vx::ReadLe32(block.data());
    const auto width = static_cast<std::int32_t>(vx::ReadLe32(block.data() + 4));
    const auto height = static_cast<std::int32_t>(vx::ReadLe32(block.data() + 8));
    const std::uint16_t bits = vx::ReadLe16(block.data() + 14);
    const std::uint32_t compression = vx::ReadLe32(block.data() + 16);
    const std::uint32_t colours = vx::ReadLe32(block.data() + 32);
    // Only an uncompressed 24-bit bitmap with no colour-table count is accepted; INT32_MIN is
    // refused because its negation does not fit.
    if (headerSize < kHeaderSize || headerSize > block.size() || bits != 24 || compression != 0 ||
        colours != 0 || width <= 0 || height == 0 || height == INT32_MIN)
        return std::nullopt;
    PictureRows rows;
    rows.width_ = static_cast<std::uint32_t>(width);
    rows.height_ = static_cast<std::uint32_t>(height < 0 ? -height : height);
    if (rows.width_ > kLargestSide || rows.height_ > kLargestSide)
        return std::nullopt;
    rows.bottomUp_ = height > 0;
    // Pixels start right after the header, at the size its first field states, since no colour
    // table is allowed.
    rows.pixelOffset_ = headerSize;
    // Each stored row is padded to a multiple of four bytes: a width of 5 needs 15 bytes and is
    // stored in 16.
    rows.stride_ = (std::size_t{rows.width_} * 3 + 3) / 4 * 4;
    // Dividing instead of multiplying stride by height keeps the check free of overflow; the block
    // must hold every row.
    if ((block.size() - headerSize) / rows.stride_ < rows.height_)
        return std::nullopt;
    return rows;
}

std::uint32_t PictureRows::CopyTopDown(std::span<const std::uint8_t> block, std::uint32_t firstRow,
                                       std::span<std::uint8_t> out) const {
    // The size check is repeated because the block is passed in again rather than kept.
    if (firstRow >= height_ || block.size() < pixelOffset_ + stride_ * height_)
        return 0;
    // The rows left from firstRow, capped by the whole rows the buffer holds: height 10, firstRow
    // 8 and room for 5 rows copy 2.
    const std::uint32_t rows = std::min<std::uint32_t>(
        height_ - firstRow,
        static_cast<std::uint32_t>(std::min<std::size_t>(out.size() / bytesPerRow(), height_)));
    for (std::uint32_t r = 0; r < rows; ++r) {
        const std::uint32_t top = firstRow + r;
        // A bottom-up bitmap stores the top row last: with height 10, top row 0 reads stored row
        // 9.
        const std::uint32_t stored = bottomUp_ ? height_ - 1 - top : top;
        const std::uint8_t* from = block.data() + pixelOffset_ + stride_ * stored;
        std::uint8_t* to = out.data() + std::size_t{r} * bytesPerRow();
        for (std::uint32_t x = 0; x < width_; ++x) {  // the bitmap's blue, green, red
            to[3 * x] = from[3 * x + 2];
            to[3 * x + 1] = from[3 * x + 1];
            to[3 * x + 2] = from[3 * x];
        }
    }
    return rows;
}

}  // namespace twain
