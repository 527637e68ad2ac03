/*
 * Converts the 40-byte header to and from bytes, one field after another in declaration order,
 * little-endian. Each helper advances the pointer it receives by reference. So WriteTo and
 * ReadFrom must visit the fields in the same order, or every later field shifts.
 */
#include "dib/bitmap_info_header.h"

#include "dib/little_endian.h"

namespace vx {
namespace {

// Each field in turn: the header's fields follow one another without padding.
void Put16(std::uint8_t*& p, std::uint16_t v) {
    WriteLe16(p, v);
    p += 2;
}
void Put32(std::uint8_t*& p, std::uint32_t v) {
    WriteLe32(p, v);
    p += 4;
}
std::uint16_t Get16(const std::uint8_t*& p) {
    const std::uint16_t v = ReadLe16(p);
    p += 2;
    return v;
}
std::uint32_t Get32(const std::uint8_t*& p) {
    const std::uint32_t v = ReadLe32(p);
    p += 4;
    return v;
}

}  // namespace

void BitmapInfoHeader::WriteTo(std::uint8_t* out) const {
    Put32(out, biSize);
    // Signed fields are written as their two's-complement bits, and ReadFrom's casts turn them
    // back, so a negative value round-trips unchanged.
    Put32(out, static_cast<std::uint32_t>(biWidth));
    Put32(out, static_cast<std::uint32_t>(biHeight));
    Put16(out, biPlanes);
    Put16(out, biBitCount);
    Put32(out, biCompression);
    Put32(out, biSizeImage);
    Put32(out, static_cast<std::uint32_t>(biXPelsPerMeter));
    Put32(out, static_cast<std::uint32_t>(biYPelsPerMeter));
    Put32(out, biClrUsed);
    Put32(out, biClrImportant);
}

BitmapInfoHeader BitmapInfoHeader::ReadFrom(const std::uint8_t* in) {
    BitmapInfoHeader h;
    h.biSize = Get32(in);
    h.biWidth = static_cast<std::int32_t>(Get32(in));
    h.biHeight = static_cast<std::int32_t>(Get32(in));
    h.biPlanes = Get16(in);
    h.biBitCount = Get16(in);
    h.biCompression = Get32(in);
    h.biSizeImage = Get32(in);
    h.biXPelsPerMeter = static_cast<std::int32_t>(Get32(in));
    h.biYPelsPerMeter = static_cast<std::int32_t>(Get32(in));
    h.biClrUsed = Get32(in);
    h.biClrImportant = Get32(in);
    return h;
}

}  // namespace vx
