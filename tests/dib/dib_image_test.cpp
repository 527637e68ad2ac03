/*
 * Checks DibImage, which holds a 40-byte info header and its bottom-up 24-bit rows in one packed
 * block. Create builds the block from width, height and resolution and refuses sides that are
 * zero, negative or above kMaxSide. FromPacked takes a block back only when the data holds every
 * row the header describes, and refuses a header whose size, bit count, compression, width or
 * height sign differs from what Create writes.
 */
#include "dib/dib_image.h"

#include <gtest/gtest.h>

namespace vx::test {
namespace {

TEST(DibImage, CreateLaysOutThePackedBlock) {
    auto image = DibImage::Create(5, 3, 2835);
    ASSERT_TRUE(image);
    // 5 pixels * 3 bytes = 15, padded to 16.
    EXPECT_EQ(image->stride(), 16u);
    // 40-byte header plus 3 rows of 16 bytes = 88.
    ASSERT_EQ(image->bytes().size(), 40u + 3 * 16);
    const std::uint8_t expected[40] = {40,   0,    0, 0, 5, 0, 0,  0, 3, 0, 0,    0,    1, 0,
                                       24,   0,    0, 0, 0, 0, 48, 0, 0, 0, 0x13, 0x0B, 0, 0,
                                       0x13, 0x0B, 0, 0, 0, 0, 0,  0, 0, 0, 0,    0};
    // The header is compared byte for byte as Create writes it for 5 x 3 at 2835.
    EXPECT_TRUE(std::equal(expected, expected + 40, image->bytes().begin()));
    // Top row is stored last.
    EXPECT_EQ(image->RowFromTop(0), image->pixels() + 2 * 16);
    // The bottom picture row comes first in memory.
    EXPECT_EQ(image->RowFromTop(2), image->pixels());
}

TEST(DibImage, CreateRefusesBadSides) {
    // The third argument is the resolution; Create accepts 0 there (see the 7 x 2 image below), so
    // only the sides cause these refusals.
    EXPECT_FALSE(DibImage::Create(0, 3, 0));
    EXPECT_FALSE(DibImage::Create(3, 0, 0));
    EXPECT_FALSE(DibImage::Create(-1, 3, 0));
    EXPECT_FALSE(DibImage::Create(DibImage::kMaxSide + 1, 1, 0));
}

TEST(DibImage, FromPackedValidatesHeaderAgainstData) {
    // 7 pixels take 21 bytes, padded to 24, so the block is 40 + 2 * 24 = 88 bytes.
    auto image = DibImage::Create(7, 2, 0);
    ASSERT_TRUE(image);
    std::vector<std::uint8_t> block(image->bytes().begin(), image->bytes().end());
    EXPECT_TRUE(DibImage::FromPacked(block));

    auto shortBlock = block;
    // One byte short of the last row: 87 bytes where 88 are needed.
    shortBlock.pop_back();
    EXPECT_FALSE(DibImage::FromPacked(shortBlock)) << "rows do not fit";

    struct Corruption {
        std::size_t offset;
        std::uint8_t value;
        const char* what;
    };
    // Each case changes one byte of a fresh copy, so only that field is wrong; offset 11 is the
    // top byte of the little-endian height, and 0xFF there makes the height negative.
    for (const Corruption& c : {Corruption{0, 41, "biSize"}, Corruption{14, 8, "bit count"},
                                Corruption{16, 1, "compression"}, Corruption{4, 0, "width 0"},
                                Corruption{11, 0xFF, "top-down height"}}) {
        auto bad = block;
        bad[c.offset] = c.value;
        EXPECT_FALSE(DibImage::FromPacked(bad)) << c.what;
    }
}

}  // namespace
}  // namespace vx::test
