// The test application's .bmp writer: which packed bitmaps it accepts as handed over
// (anything else must be refused without reading past the block), and the file it
// writes for one.
#include "standins/twain_app/bmp_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "dib/little_endian.h"

namespace vx::test {
namespace {

// Defaults describe a 5 by 3, 24-bit, uncompressed picture with a 40-byte header, so each case
// overrides only the field it is about.
struct Header {
    std::uint32_t size = 40;
    std::int32_t width = 5;
    std::int32_t height = 3;
    std::uint16_t bits = 24;
    std::uint32_t compression = 0;
    std::uint32_t coloursUsed = 0;
};

// A block holding `header` followed by `extra` bytes.
std::vector<std::uint8_t> Block(const Header& h, std::size_t extra) {
    // The block is zero-filled, so fields Block never writes (image size, resolution) stay zero,
    // as do all bytes after the header.
    std::vector<std::uint8_t> block(40 + extra, 0);
    vx::WriteLe32(block.data(), h.size);
    vx::WriteLe32(block.data() + 4, static_cast<std::uint32_t>(h.width));
    vx::WriteLe32(block.data() + 8, static_cast<std::uint32_t>(h.height));
    block[12] = 1;
    // The bit count is stored as a little-endian 16-bit value at offset 14: low byte first, then
    // high byte.
    block[14] = static_cast<std::uint8_t>(h.bits);
    block[15] = static_cast<std::uint8_t>(h.bits >> 8);
    vx::WriteLe32(block.data() + 16, h.compression);
    vx::WriteLe32(block.data() + 32, h.coloursUsed);
    return block;
}

struct Accepted {
    const char* name;
    Header header;
    // The expected measured size is header plus colour table plus padded rows; for example, 5
    // pixels times 3 bytes is 15, padded to 16, and 3 rows give 40 + 48.
    std::size_t size;
    // The header plus the colour table. An 8-bit picture with no colour count takes 256 four-byte
    // entries (1024 bytes), while two colours used take 8 bytes.
    std::size_t pixelOffset;
};

TEST(PackedDib, MeasuresBlocksItAccepts) {
    const Accepted cases[] = {
        {"24-bit, rows padded to 16 bytes", {}, 40 + 16 * 3, 40},
        {"top-down rows", {.height = -3}, 40 + 16 * 3, 40},
        {"8-bit, full colour table", {.bits = 8}, 40 + 1024 + 8 * 3, 40 + 1024},
        {"8-bit, two colours used", {.bits = 8, .coloursUsed = 2}, 40 + 8 + 8 * 3, 48},
        {"larger header", {.size = 108}, 108 + 16 * 3, 108},
    };
    for (const Accepted& c : cases) {
        SCOPED_TRACE(c.name);
        // The block is exactly the expected size, so the check one byte shorter proves the last
        // row byte is required.
        const std::vector<std::uint8_t> block = Block(c.header, c.size - 40);
        const auto layout = twainapp::MeasurePackedDib(block.data(), block.size());
        ASSERT_TRUE(layout.has_value());
        EXPECT_EQ(layout->size, c.size);
        EXPECT_EQ(layout->pixelOffset, c.pixelOffset);
        // One byte short of the rows is refused.
        EXPECT_FALSE(twainapp::MeasurePackedDib(block.data(), block.size() - 1).has_value());
    }
}

TEST(PackedDib, RefusesHeadersThatDoNotDescribeTheBlock) {
    const struct {
        const char* name;
        Header header;
    } cases[] = {
        {"short header", {.size = 12}},
        {"header beyond the block", {.size = 5000}},
        {"compressed", {.compression = 1}},
        {"zero width", {.width = 0}},
        {"negative width", {.width = -5}},
        {"zero height", {.height = 0}},
        {"most negative height", {.height = INT32_MIN}},
        {"odd bit count", {.bits = 12}},
        {"more than 256 colours", {.bits = 8, .coloursUsed = 257}},
        {"rows beyond 2 GiB", {.width = 0x7FFFFFFF, .height = 0x7FFFFFFF}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The 4096 spare bytes make every refusal come from the header alone, except the
        // header-size case, whose 5000 exceeds the 4136-byte block.
        const std::vector<std::uint8_t> block = Block(c.header, 4096);
        EXPECT_FALSE(twainapp::MeasurePackedDib(block.data(), block.size()).has_value());
    }
    // A null pointer is refused even when the length given is nonzero.
    EXPECT_FALSE(twainapp::MeasurePackedDib(nullptr, 1000).has_value());
    const std::vector<std::uint8_t> block = Block({}, 48);
    // 39 bytes cannot hold the 40-byte header, although the header written into the block is
    // valid.
    EXPECT_FALSE(twainapp::MeasurePackedDib(block.data(), 39).has_value());
}

TEST(BmpFile, IsTheFileHeaderFollowedByTheBlock) {
    std::vector<std::uint8_t> block = Block({.bits = 8, .coloursUsed = 2}, 8 + 24);
    // The table and pixel bytes get varying values, so any byte moved or dropped in the written
    // file shows in the comparison.
    for (std::size_t i = 40; i < block.size(); ++i)
        block[i] = static_cast<std::uint8_t>(i * 11);
    const auto layout = twainapp::MeasurePackedDib(block.data(), block.size());
    ASSERT_TRUE(layout.has_value());
    // The block's address goes into the file name, tying the temporary file to this run.
    const std::string path = ::testing::TempDir() + "bmp_file_test_" +
                             std::to_string(reinterpret_cast<std::uintptr_t>(&block)) + ".bmp";
    ASSERT_TRUE(twainapp::WriteBmpFile(path, block.data(), *layout));

    std::ifstream in(path, std::ios::binary);
    const std::vector<std::uint8_t> file{std::istreambuf_iterator<char>(in), {}};
    // The file is removed before comparing, so a failed expectation leaves nothing behind in the
    // temporary folder.
    std::remove(path.c_str());
    // The file header is "BM", then the file size 14 + 72 = 86, four reserved zero bytes, then the
    // pixel offset 14 + 40 + 8 = 62, which lies past the two-entry colour table. Every value is
    // little-endian.
    std::vector<std::uint8_t> expected = {'B', 'M', 14 + 72, 0, 0, 0, 0, 0, 0, 0, 14 + 48, 0, 0, 0};
    expected.insert(expected.end(), block.begin(), block.end());
    EXPECT_EQ(file, expected);

    // A folder that does not exist makes the write report failure.
    EXPECT_FALSE(twainapp::WriteBmpFile(::testing::TempDir() + "no/such/folder/x.bmp", block.data(),
                                        *layout));
}

// Strips of a memory transfer become the bitmap a native transfer would have handed
// over: bottom-up, blue-green-red, rows padded; rows that do not fill it give nothing.
TEST(PackedDib, FromTopDownRows) {
    const std::vector<std::uint8_t> rgb = {1, 2, 3, 4,  5,  6,  // top row, two pixels
                                           7, 8, 9, 10, 11, 12};
    const std::vector<std::uint8_t> dib = twainapp::PackedDibFromRows(2, 2, 2835, 3937, rgb);
    // Each 2-pixel row is 6 bytes padded to 8, so two rows add 16 bytes after the 40-byte header.
    ASSERT_EQ(dib.size(), 40u + 2 * 8);
    EXPECT_EQ(vx::ReadLe32(dib.data() + 4), 2u);
    // A positive height marks the rows as stored bottom-up.
    EXPECT_EQ(vx::ReadLe32(dib.data() + 8), 2u);
    EXPECT_EQ(vx::ReadLe16(dib.data() + 14), 24u);
    EXPECT_EQ(vx::ReadLe32(dib.data() + 20), 16u);
    EXPECT_EQ(vx::ReadLe32(dib.data() + 24), 2835u);
    EXPECT_EQ(vx::ReadLe32(dib.data() + 28), 3937u);
    const std::vector<std::uint8_t> pixels(dib.begin() + 40, dib.end());
    // Each pixel's bytes are reversed from red-green-blue to blue-green-red, and two zero bytes
    // pad each row.
    EXPECT_EQ(pixels, (std::vector<std::uint8_t>{9, 8, 7, 12, 11, 10, 0, 0,  // bottom row first
                                                 3, 2, 1, 6, 5, 4, 0, 0}));
    // Three rows of two pixels need 18 bytes, but only 12 are given.
    EXPECT_TRUE(twainapp::PackedDibFromRows(2, 3, 0, 0, rgb).empty());
}

}  // namespace
}  // namespace vx::test
