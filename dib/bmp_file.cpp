/*
 * Writes .bmp files as a 14-byte file header followed by the packed bitmap's pieces in order, with
 * the file size taken from the pieces' lengths. Both overloads end in WritePieces, which creates,
 * writes and closes the file, and removes it when any write or the close fails.
 */
#include "dib/bmp_file.h"

#include <array>
#include <cstdio>
#include <initializer_list>

#include "dib/little_endian.h"

namespace vx {
namespace {

constexpr std::uint32_t kFileHeaderSize = 14;

// The file header, then the pieces of the packed bitmap one after the other.
BmpWrite WritePieces(const std::string& path, std::uint32_t pixelOffset,
                     std::initializer_list<std::span<const std::uint8_t>> pieces) {
    std::size_t packedSize = 0;
    for (const auto& piece : pieces)
        packedSize += piece.size();
    // The reserved bytes 6 to 9 stay zero from the brace initialisation. The file size goes at
    // offset 2 and the pixel offset at offset 10.
    std::array<std::uint8_t, kFileHeaderSize> head{'B', 'M'};
    WriteLe32(head.data() + 2, static_cast<std::uint32_t>(kFileHeaderSize + packedSize));
    // The stored offset counts from the start of the file: a bare 40-byte header followed by its
    // rows gives 14 + 40 = 54.
    WriteLe32(head.data() + 10, kFileHeaderSize + pixelOffset);

    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr)
        return BmpWrite::CannotCreate;
    bool written = std::fwrite(head.data(), 1, head.size(), out) == head.size();
    for (const auto& piece : pieces)
        written = written && std::fwrite(piece.data(), 1, piece.size(), out) == piece.size();
    // The result of fclose counts as well, since buffered bytes can fail to reach the file only
    // when it is closed.
    if (std::fclose(out) != 0 || !written) {
        std::remove(path.c_str());
        return BmpWrite::CannotWrite;
    }
    return BmpWrite::Written;
}

}  // namespace

BmpWrite WriteBmpFile(const std::string& path, std::span<const std::uint8_t> packed,
                      std::uint32_t pixelOffset) {
    return WritePieces(path, pixelOffset, {packed});
}

BmpWrite WriteBmpFile(const std::string& path, const BitmapInfoHeader& header,
                      std::span<const std::uint8_t> rows) {
    std::array<std::uint8_t, BitmapInfoHeader::kSize> headerBytes;
    header.WriteTo(headerBytes.data());
    return WritePieces(path, BitmapInfoHeader::kSize, {headerBytes, rows});
}

}  // namespace vx
