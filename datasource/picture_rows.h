#pragma once
// The picture of a transfer as rows: a packed 24-bit device-independent bitmap (a
// 40-byte header, then the pixel rows padded to four bytes, bottom row first unless the
// height is negative), as the picker hands it out, checked once and then read in
// strips of whole rows from the top, three bytes red, green, blue per pixel, as a
// buffered memory transfer delivers it.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace twain {

class PictureRows {
  public:
    // The bitmap in `block`, when it is an uncompressed 24-bit one whose rows all lie
    // inside the block; empty otherwise.
    static std::optional<PictureRows> Of(std::span<const std::uint8_t> block);

    std::uint32_t width() const { return width_; }
    std::uint32_t height() const { return height_; }
    // Bytes of one row as delivered: three per pixel, no padding.
    std::uint32_t bytesPerRow() const { return width_ * 3; }

    // Copies rows from `firstRow` (0 is the top) on, as many whole ones as fit in `out`
    // and remain; returns how many.
    std::uint32_t CopyTopDown(std::span<const std::uint8_t> block, std::uint32_t firstRow,
                              std::span<std::uint8_t> out) const;

  private:
    std::uint32_t width_ = 0;
    std::uint32_t height_ = 0;
    std::size_t pixelOffset_ = 0;
    std::size_t stride_ = 0;
    bool bottomUp_ = true;
};

}  // namespace twain
