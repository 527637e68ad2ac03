/*
 * Checks and sizes a packed device-independent bitmap, builds one from top-down RGB rows, and
 * writes one out as a .bmp file through the vx library. The application passes both the source's
 * native block and the block PackedDibFromRows builds through MeasurePackedDib. WriteBmpFile then
 * takes the layout it returns, so that size and pixel offset are what reach the file.
 */
#include "standins/twain_app/bmp_file.h"

#include "dib/bitmap_info_header.h"
#include "dib/bmp_file.h"
#include "dib/little_endian.h"

namespace twainapp {
namespace {

constexpr std::uint32_t kInfoHeaderSize = 40;
constexpr std::uint64_t kLargest = 0x7FFF0000;  // a .bmp file states its size in 32 bits

}  // namespace

// Accepts only an uncompressed bitmap with positive width, nonzero height and a standard depth.
// The size is the header, plus 4 bytes per colour-table entry, plus the padded rows. Example: 8
// bits, width 10, height -3 and colours used 0 give 256 entries and a stride of (80+31)/32*4 = 12.
// That makes 40 + 1024 + 36 = 1100 bytes, with the pixels at 1064.
std::optional<PackedDibLayout> MeasurePackedDib(const std::uint8_t* block, std::size_t available) {
    if (block == nullptr || available < kInfoHeaderSize)
        return std::nullopt;
    const std::uint32_t headerSize = vx::ReadLe32(block);
    const auto width = static_cast<std::int32_t>(vx::ReadLe32(block + 4));
    const auto height = static_cast<std::int32_t>(vx::ReadLe32(block + 8));
    const std::uint16_t bits = vx::ReadLe16(block + 14);
    const std::uint32_t compression = vx::ReadLe32(block + 16);
    const std::uint32_t coloursUsed = vx::ReadLe32(block + 32);
    if (headerSize < kInfoHeaderSize || headerSize > available || compression != 0 || width <= 0 ||
        height == 0 || height == INT32_MIN)
        return std::nullopt;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
        return std::nullopt;
    std::uint64_t colours = coloursUsed;
    // Zero colours used means the full table only for depths of 8 or less; above that no table is
    // counted.
    if (colours == 0 && bits <= 8)
        colours = std::uint64_t{1} << bits;
    if (colours > 256)
        return std::nullopt;
    const std::uint64_t stride =
        (std::uint64_t{bits} * static_cast<std::uint32_t>(width) + 31) / 32 * 4;
    const std::uint64_t rows = height < 0 ? -static_cast<std::int64_t>(height) : height;
    const std::uint64_t size = headerSize + colours * 4 + stride * rows;
    if (size > available || size > kLargest)
        return std::nullopt;
    return PackedDibLayout{static_cast<std::size_t>(size),
                           static_cast<std::size_t>(headerSize + colours * 4)};
}

// Reverses the row order into bottom-up and turns RGB into BGR: with height 2, source row 0 lands
// in the second stored row. The vector is zero-filled first, so padding bytes stay zero.
std::vector<std::uint8_t> PackedDibFromRows(std::uint32_t width, std::uint32_t height,
                                            std::int32_t xPelsPerMeter, std::int32_t yPelsPerMeter,
                                            const std::vector<std::uint8_t>& topDownRgb) {
    const std::uint64_t row = std::uint64_t{width} * 3;
    const std::uint64_t stride = vx::RowStride24(width);
    if (width == 0 || height == 0 || topDownRgb.size() != row * height ||
        kInfoHeaderSize + stride * height > kLargest)
        return {};
    vx::BitmapInfoHeader header;
    header.biWidth = static_cast<std::int32_t>(width);
    header.biHeight = static_cast<std::int32_t>(height);
    header.biSizeImage = static_cast<std::uint32_t>(stride * height);
    header.biXPelsPerMeter = xPelsPerMeter;
    header.biYPelsPerMeter = yPelsPerMeter;
    std::vector<std::uint8_t> dib(kInfoHeaderSize + stride * height, 0);
    header.WriteTo(dib.data());
    for (std::uint32_t y = 0; y < height; ++y) {
        const std::uint8_t* from = topDownRgb.data() + row * y;
        std::uint8_t* to = dib.data() + kInfoHeaderSize + stride * (height - 1 - y);
        for (std::uint32_t x = 0; x < width; ++x) {
            to[3 * x] = from[3 * x + 2];
            to[3 * x + 1] = from[3 * x + 1];
            to[3 * x + 2] = from[3 * x];
        }
    }
    return dib;
}

bool WriteBmpFile(const std::string& path, const std::uint8_t* dib, const PackedDibLayout& layout) {
    const std::size_t size = layout.size;
    // These bounds also keep the 32-bit cast of pixelOffset in range; only Written counts as
    // success.
    if (size < kInfoHeaderSize || size > kLargest || layout.pixelOffset > size)
        return false;
    return vx::WriteBmpFile(path, {dib, size}, static_cast<std::uint32_t>(layout.pixelOffset)) ==
           vx::BmpWrite::Written;
}

}  // namespace twainapp
