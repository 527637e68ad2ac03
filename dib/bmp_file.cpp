#include "dib/bmp_file.h"

#include <array>
#include <cstdio>

#include "dib/little_endian.h"

namespace vx {
namespace {

constexpr std::uint32_t kFileHeaderSize = 14;

}  // namespace

BmpWrite WriteBmpFile(const std::string& path, const BitmapInfoHeader& header,
                      std::span<const std::uint8_t> rows) {
    constexpr std::uint32_t pixelsAt = kFileHeaderSize + BitmapInfoHeader::kSize;
    std::array<std::uint8_t, pixelsAt> head{'B', 'M'};
    WriteLe32(head.data() + 2, static_cast<std::uint32_t>(pixelsAt + rows.size()));
    WriteLe32(head.data() + 10, pixelsAt);
    header.WriteTo(head.data() + kFileHeaderSize);

    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr)
        return BmpWrite::CannotCreate;
    const bool written = std::fwrite(head.data(), 1, head.size(), out) == head.size() &&
                         std::fwrite(rows.data(), 1, rows.size(), out) == rows.size();
    if (std::fclose(out) != 0 || !written) {
        std::remove(path.c_str());
        return BmpWrite::CannotWrite;
    }
    return BmpWrite::Written;
}

}  // namespace vx
