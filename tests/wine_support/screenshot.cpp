/*
 * Holds a 24-bit picture as a row-major vector of Rgb and writes it without any image library. PNG
 * is written as signature, IHDR, one IDAT of stored deflate blocks and IEND, each chunk
 * length-prefixed and CRC-checked. BMP is written as a 54-byte header followed by bottom-up,
 * four-byte-padded BGR rows. CaptureClient fills a picture by BitBlt from the screen into a
 * top-down 24-bit DIB section and turns its BGR bytes into Rgb. Pixel reads, writes and counts
 * check or clip coordinates against the size.
 */
#include "tests/wine_support/screenshot.h"

#include <cstdio>

#include "tests/wine_support/bin_folder.h"
#include "tests/wine_support/files.h"

namespace vx::test {
namespace {

// Big-endian, most significant byte first, as PNG lengths and CRCs need.
void PutBig32(Bytes& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<std::uint8_t>(value >> shift));
}

// Little-endian over the low `bytes` bytes, as BMP headers and deflate block lengths need: 0x1234
// with 2 gives 34 12.
void PutLittle(Bytes& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// Bit-wise CRC-32 with the reflected polynomial PNG uses, preset to all ones and inverted at the
// end; the mask 0u - (crc & 1u) is all ones only when the low bit is set, so the polynomial is
// XORed in only then.
std::uint32_t Crc32(const std::uint8_t* data, std::size_t size) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

void PutChunk(Bytes& png, const char* type, const Bytes& data) {
    PutBig32(png, static_cast<std::uint32_t>(data.size()));
    // The CRC covers the type and the data but not the length, so its start is taken after the
    // length is written.
    const std::size_t start = png.size();
    png.insert(png.end(), type, type + 4);
    png.insert(png.end(), data.begin(), data.end());
    PutBig32(png, Crc32(png.data() + start, png.size() - start));
}

// A zlib stream of stored (uncompressed) blocks: no compressor needed, and the
// pictures are small.
Bytes StoredZlib(const Bytes& raw) {
    // Starts with the two-byte zlib header; the stream ends with the Adler-32 of the raw bytes,
    // added below.
    Bytes out = {0x78, 0x01};
    std::size_t offset = 0;
    // A do-while, so an empty input still yields one final stored block of length 0.
    do {
        // A stored block holds at most 65535 bytes: 100000 raw bytes become blocks of 65535 and
        // 34465.
        const std::size_t length = std::min<std::size_t>(raw.size() - offset, 65535);
        const bool last = offset + length == raw.size();
        // Block header byte: the final flag in bit 0, and 00 (stored) in the two type bits.
        out.push_back(last ? 1 : 0);
        PutLittle(out, static_cast<std::uint32_t>(length), 2);
        // LEN is followed by its ones' complement NLEN, as stored blocks require.
        PutLittle(out, static_cast<std::uint32_t>(~length & 0xFFFF), 2);
        out.insert(out.end(), raw.begin() + static_cast<std::ptrdiff_t>(offset),
                   raw.begin() + static_cast<std::ptrdiff_t>(offset + length));
        offset += length;
    } while (offset < raw.size());
    // Adler-32 over the uncompressed bytes, modulo 65521, written big-endian with b in the high
    // half.
    std::uint32_t a = 1, b = 0;
    for (std::uint8_t byte : raw) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    PutBig32(out, (b << 16) | a);
    return out;
}

}  // namespace

std::ostream& operator<<(std::ostream& out, const Rgb& colour) {
    char text[16];
    // Lower-case hex, so {255, 0, 0} prints #ff0000 in failed pixel checks.
    std::snprintf(text, sizeof text, "#%02x%02x%02x", colour.r, colour.g, colour.b);
    return out << text;
}

Screenshot::Screenshot(int width, int height) {
    // Width and height stay 0 and pixels_ stays empty, so Empty() is true and every coordinate
    // falls outside; a zero size gives the same.
    if (width <= 0 || height <= 0)
        return;
    width_ = width;
    height_ = height;
    pixels_.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
}

std::optional<Rgb> Screenshot::At(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_)
        return std::nullopt;
    // Row-major: (2, 1) in a 160-wide picture is index 162.
    return pixels_[static_cast<std::size_t>(y) * width_ + x];
}

void Screenshot::Set(int x, int y, Rgb colour) {
    if (x >= 0 && y >= 0 && x < width_ && y < height_)
        pixels_[static_cast<std::size_t>(y) * width_ + x] = colour;
}

int Screenshot::Count(const RECT& area, Rgb colour) const {
    int count = 0;
    // The bounds clip the rectangle to the picture; right and bottom are exclusive as in RECT, so
    // {0, 0, 2, 2} counts four pixels.
    for (int y = std::max<int>(area.top, 0); y < std::min<int>(area.bottom, height_); ++y) {
        for (int x = std::max<int>(area.left, 0); x < std::min<int>(area.right, width_); ++x)
            count += pixels_[static_cast<std::size_t>(y) * width_ + x] == colour ? 1 : 0;
    }
    return count;
}

bool Screenshot::WritePng(const std::string& path) const {
    Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    Bytes header;
    PutBig32(header, static_cast<std::uint32_t>(width_));
    PutBig32(header, static_cast<std::uint32_t>(height_));
    header.insert(header.end(), {8, 2, 0, 0, 0});  // 8 bits, RGB, deflate, no filter, plain
    PutChunk(png, "IHDR", header);
    Bytes raw;
    // Each row is one filter byte plus three bytes per pixel.
    raw.reserve(static_cast<std::size_t>(height_) * (1 + 3 * static_cast<std::size_t>(width_)));
    for (int y = 0; y < height_; ++y) {
        raw.push_back(0);  // no filter on this row
        for (int x = 0; x < width_; ++x) {
            const Rgb& p = pixels_[static_cast<std::size_t>(y) * width_ + x];
            raw.insert(raw.end(), {p.r, p.g, p.b});
        }
    }
    PutChunk(png, "IDAT", StoredZlib(raw));
    PutChunk(png, "IEND", {});
    return WriteBytes(path, png);
}

bool Screenshot::WriteBmp(const std::string& path) const {
    // Rows are padded to a multiple of four bytes: width 5 gives 15 bytes, rounded up to 16.
    const std::uint32_t stride = (3 * static_cast<std::uint32_t>(width_) + 3) & ~3u;
    const std::uint32_t imageSize = stride * static_cast<std::uint32_t>(height_);
    Bytes bmp = {'B', 'M'};
    // The file size is the 14-byte file header, the 40-byte info header, then the pixels.
    PutLittle(bmp, 14 + 40 + imageSize, 4);
    PutLittle(bmp, 0, 4);
    // The offset of the pixels from the start of the file, followed by the info header's own size,
    // width and height.
    PutLittle(bmp, 14 + 40, 4);
    PutLittle(bmp, 40, 4);
    PutLittle(bmp, static_cast<std::uint32_t>(width_), 4);
    PutLittle(bmp, static_cast<std::uint32_t>(height_), 4);  // bottom-up rows
    // One plane, 24 bits per pixel.
    PutLittle(bmp, 1, 2);
    PutLittle(bmp, 24, 2);
    // Compression (BI_RGB, 0), the image size, two resolutions and two colour counts, all 0 except
    // the image size.
    for (int i = 0; i < 6; ++i)
        PutLittle(bmp, i == 1 ? imageSize : 0, 4);
    // A positive height means bottom-up rows, so the last picture row is written first, in blue,
    // green, red order.
    for (int y = height_ - 1; y >= 0; --y) {
        for (int x = 0; x < width_; ++x) {
            const Rgb& p = pixels_[static_cast<std::size_t>(y) * width_ + x];
            bmp.insert(bmp.end(), {p.b, p.g, p.r});
        }
        // Zero padding up to the stride.
        bmp.resize(bmp.size() + (stride - 3 * static_cast<std::uint32_t>(width_)), 0);
    }
    return WriteBytes(path, bmp);
}

Screenshot CaptureClient(HWND window) {
    RECT client{};
    // The client rectangle starts at (0, 0), so its right and bottom are its size.
    if (!IsWindow(window) || !GetClientRect(window, &client))
        return {};
    Screenshot shot(client.right, client.bottom);
    if (shot.Empty())
        return shot;
    POINT origin{0, 0};
    // Client (0, 0) in screen coordinates, where the copy starts, so the frame and caption are
    // left out.
    ClientToScreen(window, &origin);

    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = shot.Width();
    info.bmiHeader.biHeight = -shot.Height();  // top-down rows
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    const HDC screen = GetDC(nullptr);
    const HDC memory = CreateCompatibleDC(screen);
    // A DIB section exposes its pixels at bits, which are read directly below; the screen DC
    // supplies the format.
    const HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (bitmap != nullptr && bits != nullptr) {
        const HGDIOBJ old = SelectObject(memory, bitmap);
        // Copies from the screen, so whatever covers the window is captured too.
        BitBlt(memory, 0, 0, shot.Width(), shot.Height(), screen, origin.x, origin.y, SRCCOPY);
        // Lets GDI finish drawing into the bitmap before its bytes are read directly.
        GdiFlush();
        // DIB rows are padded to four bytes as in BMP files, and they are top-down here because
        // the height was negative.
        const std::size_t stride =
            (3 * static_cast<std::size_t>(shot.Width()) + 3) & ~std::size_t{3};
        const auto* rows = static_cast<const std::uint8_t*>(bits);
        for (int y = 0; y < shot.Height(); ++y) {
            const std::uint8_t* row = rows + stride * static_cast<std::size_t>(y);
            for (int x = 0; x < shot.Width(); ++x)
                shot.Set(x, y, Rgb{row[3 * x + 2], row[3 * x + 1], row[3 * x]});
        }
        SelectObject(memory, old);
    } else {
        // When the bitmap cannot be made, the result is an empty picture.
        shot = {};
    }
    if (bitmap != nullptr)
        DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return shot;
}

std::string ScreenshotPath(const std::string& name) {
    // An existing folder makes CreateDirectoryA fail, and its result is not checked, so both cases
    // return the same path.
    const std::string folder = BinFolder() + "..\\screenshots";
    CreateDirectoryA(folder.c_str(), nullptr);
    return folder + "\\" + name;
}

}  // namespace vx::test
