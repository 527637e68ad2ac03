#pragma once
// What a hand-off must deliver for a picture: the system's own decoder run on the
// picture's JPEG file, packed as the camera code packs it (40-byte header, bottom-up
// rows padded to four bytes).

#include <windows.h>

#include <string>

#include "tests/wine_support/files.h"

namespace vx::test {

// The packed bitmap of a JPEG file; empty when it does not decode.
Bytes ExpectedPicture(const std::string& jpegFile);
// The contents of a global memory block (a handed-out bitmap); empty for null.
Bytes BlockBytes(HGLOBAL block);
// A .bmp file's bytes after its 14-byte file header; empty when shorter.
Bytes BmpWithoutFileHeader(const Bytes& file);

}  // namespace vx::test
