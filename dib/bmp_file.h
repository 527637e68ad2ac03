#pragma once
// A .bmp file: the 14-byte file header ("BM", file size, pixel offset), then the
// 40-byte bitmap header and the rows as they are.

#include <cstdint>
#include <span>
#include <string>

#include "dib/bitmap_info_header.h"

namespace vx {

enum class BmpWrite : std::uint8_t { Written, CannotCreate, CannotWrite };

// Writes `header` and `rows` to a new file at `path` (replacing one that is there).
// A file that could not be written whole is removed again.
BmpWrite WriteBmpFile(const std::string& path, const BitmapInfoHeader& header,
                      std::span<const std::uint8_t> rows);

}  // namespace vx
