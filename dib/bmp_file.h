#pragma once
// A .bmp file: the 14-byte file header ("BM", file size, pixel offset), then a packed
// bitmap as it is.

#include <cstdint>
#include <span>
#include <string>

#include "dib/bitmap_info_header.h"

namespace vx {

enum class BmpWrite : std::uint8_t { Written, CannotCreate, CannotWrite };

// Writes a new file at `path` (replacing one that is there); a file that could not be
// written whole is removed again.
// Any packed bitmap (header, colour table, rows) whose rows start `pixelOffset` bytes
// into `packed`.
BmpWrite WriteBmpFile(const std::string& path, std::span<const std::uint8_t> packed,
                      std::uint32_t pixelOffset);
// A bitmap given as its 40-byte header and its rows.
BmpWrite WriteBmpFile(const std::string& path, const BitmapInfoHeader& header,
                      std::span<const std::uint8_t> rows);

}  // namespace vx
