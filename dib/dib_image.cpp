/*
 * Creates and reads DibImage's single buffer, which holds a packed bottom-up 24-bit bitmap: the
 * 40-byte header, then the rows. Create builds a zero-filled image of a given size and resolution.
 * FromPacked checks a block made elsewhere and copies it. The accessors read the header back from
 * the buffer each time, so the buffer is the only record of width and height.
 */
#include "dib/dib_image.h"

#include <algorithm>
#include <new>

namespace vx {

std::optional<DibImage> DibImage::Create(std::int32_t width, std::int32_t height,
                                         std::int32_t pelsPerMeter) {
    if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide)
        return std::nullopt;
    BitmapInfoHeader h;
    h.biWidth = width;
    h.biHeight = height;
    h.biSizeImage =
        RowStride24(static_cast<std::uint32_t>(width)) * static_cast<std::uint32_t>(height);
    h.biXPelsPerMeter = pelsPerMeter;
    h.biYPelsPerMeter = pelsPerMeter;
    DibImage image;
    try {
        // A failed allocation is caught here and turned into an empty result instead of an
        // exception.
        image.block_.assign(BitmapInfoHeader::kSize + h.biSizeImage, 0);
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
    h.WriteTo(image.block_.data());
    return image;
}

std::optional<DibImage> DibImage::FromPacked(std::span<const std::uint8_t> block) {
    if (block.size() < BitmapInfoHeader::kSize)
        return std::nullopt;
    const BitmapInfoHeader h = BitmapInfoHeader::ReadFrom(block.data());
    if (!h.IsBottomUp24() || h.biWidth > kMaxSide || h.biHeight > kMaxSide)
        return std::nullopt;
    // The size is computed in 64 bits so the product cannot wrap before it is compared with the
    // block's size.
    const std::uint64_t rows = std::uint64_t{RowStride24(static_cast<std::uint32_t>(h.biWidth))} *
                               static_cast<std::uint64_t>(h.biHeight);
    if (block.size() - BitmapInfoHeader::kSize < rows)
        return std::nullopt;
    // Only 40 + stride x height bytes are copied, so trailing bytes are dropped. The header's own
    // biSizeImage is kept as it was read.
    DibImage image;
    try {
        image.block_.assign(block.begin(), block.begin() + static_cast<std::ptrdiff_t>(
                                                               BitmapInfoHeader::kSize + rows));
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
    return image;
}

BitmapInfoHeader DibImage::header() const {
    // An empty image reports a default header, whose width and height are 0.
    return empty() ? BitmapInfoHeader{} : BitmapInfoHeader::ReadFrom(block_.data());
}

std::int32_t DibImage::width() const {
    return header().biWidth;
}
std::int32_t DibImage::height() const {
    return header().biHeight;
}

std::uint8_t* DibImage::RowFromTop(std::int32_t r) {
    // Rows are stored bottom-up, so top row r is stored row height - 1 - r. With height 3, r = 0
    // lies two strides past pixels().
    return pixels() + static_cast<std::size_t>(height() - 1 - r) * stride();
}
const std::uint8_t* DibImage::RowFromTop(std::int32_t r) const {
    return pixels() + static_cast<std::size_t>(height() - 1 - r) * stride();
}

}  // namespace vx
