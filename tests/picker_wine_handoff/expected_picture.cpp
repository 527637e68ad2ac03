#include "tests/picker_wine_handoff/expected_picture.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "dib/dib_image.h"
#include "jpeg/jpeg_decoder.h"

namespace vx::test {

Bytes ExpectedPicture(const std::string& jpegFile) {
    const Bytes file = ReadBytes(jpegFile);
    if (file.empty())
        return {};
    JpegDecoder decoder;
    const std::uint8_t* pixels =
        decoder.DecodeMemory(file.data(), static_cast<std::uint32_t>(file.size()));
    if (pixels == nullptr)
        return {};
    const BitmapInfoHeader& header = decoder.header();
    std::optional<DibImage> picture =
        DibImage::Create(header.biWidth, header.biHeight, header.biXPelsPerMeter);
    if (!picture)
        return {};
    const std::size_t rows = picture->bytes().size() - BitmapInfoHeader::kSize;
    std::memcpy(picture->pixels(), pixels, std::min<std::size_t>(rows, header.biSizeImage));
    return Bytes(picture->bytes().begin(), picture->bytes().end());
}

Bytes BlockBytes(HGLOBAL block) {
    if (block == nullptr)
        return {};
    const SIZE_T size = GlobalSize(block);
    const auto* data = static_cast<const std::uint8_t*>(GlobalLock(block));
    if (data == nullptr)
        return {};
    Bytes bytes(data, data + size);
    GlobalUnlock(block);
    return bytes;
}

Bytes BmpWithoutFileHeader(const Bytes& file) {
    constexpr std::size_t kFileHeader = 14;
    if (file.size() < kFileHeader)
        return {};
    return Bytes(file.begin() + kFileHeader, file.end());
}

}  // namespace vx::test
