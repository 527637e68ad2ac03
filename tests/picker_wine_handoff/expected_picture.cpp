/*
 * Turns a JPEG file, a global memory block or a .bmp file into plain bytes, so the hand-off tests
 * can compare what the picker delivered with the packed bitmap expected.
 */
#include "tests/picker_wine_handoff/expected_picture.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "dib/dib_image.h"
#include "tests/picker_wine/picker_host.h"

namespace vx::test {

Bytes ExpectedPicture(const std::string& jpegFile) {
    const Bytes file = ReadBytes(jpegFile);
    const DibImage picture = DecodedLikeTheCamera(file.data(), file.size());
    return Bytes(picture.bytes().begin(), picture.bytes().end());
}

Bytes BlockBytes(HGLOBAL block) {
    if (block == nullptr)
        return {};
    const SIZE_T size = GlobalSize(block);
    const auto* data = static_cast<const std::uint8_t*>(GlobalLock(block));
    if (data == nullptr)
        return {};
    // Copies while the block is locked, because the pointer is only valid until GlobalUnlock.
    Bytes bytes(data, data + size);
    GlobalUnlock(block);
    return bytes;
}

Bytes BmpWithoutFileHeader(const Bytes& file) {
    // After the 14-byte file header, a .bmp holds the same header-plus-rows layout as
    // ExpectedPicture.
    constexpr std::size_t kFileHeader = 14;
    if (file.size() < kFileHeader)
        return {};
    return Bytes(file.begin() + kFileHeader, file.end());
}

}  // namespace vx::test
