#pragma once
// Writing a packed device-independent bitmap, as an application receives it from a
// native transfer, to a .bmp file: the 14-byte file header and the block as it is.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace twainapp {

struct PackedDibLayout {
    std::size_t size;         // header, colour table and pixel rows
    std::size_t pixelOffset;  // where the pixel rows start in the block
};

// The layout of the packed bitmap at `block`, when its header describes an
// uncompressed bitmap that fits in `available` bytes; empty for anything else.
std::optional<PackedDibLayout> MeasurePackedDib(const std::uint8_t* block, std::size_t available);

// The packed 24-bit bitmap a buffered memory transfer amounts to: the rows the strips
// delivered (from the top, red, green, blue, `width` * 3 bytes each) turned into a
// bottom-up bitmap with padded rows, as a native transfer hands it over. Empty when
// the rows do not fill the picture.
std::vector<std::uint8_t> PackedDibFromRows(std::uint32_t width, std::uint32_t height,
                                            std::int32_t xPelsPerMeter, std::int32_t yPelsPerMeter,
                                            const std::vector<std::uint8_t>& topDownRgb);

// Writes the .bmp file for the packed bitmap at `dib` as MeasurePackedDib measured it.
bool WriteBmpFile(const std::string& path, const std::uint8_t* dib, const PackedDibLayout& layout);

}  // namespace twainapp
