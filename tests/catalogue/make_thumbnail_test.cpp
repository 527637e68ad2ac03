/*
 * Checks MakeThumbnail against source bitmaps whose pixels encode their own coordinates, so every
 * thumbnail byte can be traced back to the one source pixel it came from. CoordinateSource builds
 * each source through DibImage and hands over its header and rows as one byte block, the form
 * MakeThumbnail is fed. The tests then read the result back through header(), stride() and
 * RowFromTop(). The cases cover the reduction factor and sampling, a block with surplus bytes, and
 * headers or sizes that must be refused.
 */
#include "catalogue/make_thumbnail.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace vx::test {
namespace {

// A source whose every pixel tells its own place: blue = column, green = row (low
// bytes), red = their high nibbles. Row padding is filled with 0xEE so that a copy of
// padding into the thumbnail shows.
std::vector<std::uint8_t> CoordinateSource(std::int32_t width, std::int32_t height) {
    // The resolution of 2835 pixels per metre is set only on the source; the thumbnail header is
    // expected to carry 0 in both resolution fields.
    auto image = DibImage::Create(width, height, 2835);
    EXPECT_TRUE(image);
    for (std::int32_t r = 0; r < height; ++r) {
        std::uint8_t* row = image->RowFromTop(r);
        for (std::int32_t c = 0; c < width; ++c) {
            row[3 * c] = static_cast<std::uint8_t>(c);
            row[3 * c + 1] = static_cast<std::uint8_t>(r);
            // Red holds bits 8 and up of the row in its high nibble and of the column in its low
            // nibble, so rows and columns up to 4095 stay distinguishable; column 1791 (0x6FF)
            // stores blue 0xFF and a red low nibble of 6.
            row[3 * c + 2] = static_cast<std::uint8_t>(((r >> 8) << 4) | (c >> 8));
        }
        // Bytes from 3 × width up to the stride are row padding; 160 columns give 480 bytes,
        // already a multiple of 4, while 95 columns give 285 bytes in a 288-byte row.
        for (std::uint32_t b = 3 * static_cast<std::uint32_t>(width); b < image->stride(); ++b) {
            row[b] = 0xEE;
        }
    }
    // The block starts with the 40-byte header ahead of the rows.
    return {image->bytes().begin(), image->bytes().end()};
}

TEST(MakeThumbnail, ReducesByOneFactorAndSamplesFromTopLeft) {
    struct Case {
        std::int32_t W, H;
        std::int32_t e;
        std::int32_t w, h;
        std::uint32_t rowLength;
    };
    // Each expected factor is the smallest whole number that brings the width to 94 or less and
    // the height to 70 or less: for 1792 x 1200, 1792/94 rounds up to 20 and 1200/70 to 18, so 20
    // applies and gives 89 by 60, with 3 × 89 = 267 padded to a 268-byte row.
    const Case cases[] = {
        {160, 120, 2, 80, 60, 240}, {80, 60, 1, 80, 60, 240},
        {640, 480, 7, 91, 68, 276}, {1792, 1200, 20, 89, 60, 268},
        {120, 160, 3, 40, 53, 120}, {94, 70, 1, 94, 70, 284},
        {95, 70, 2, 47, 35, 144},   {1, 1, 1, 1, 1, 4},
        {189, 140, 3, 63, 46, 192},  // 70 x 189 / 140 is exactly 94: the width decides
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.W) + " x " + std::to_string(c.H));
        const std::vector<std::uint8_t> source = CoordinateSource(c.W, c.H);
        std::optional<DibImage> thumbnail = MakeThumbnail(source);
        ASSERT_TRUE(thumbnail);

        const BitmapInfoHeader h = thumbnail->header();
        EXPECT_EQ(h.biSize, 40u);
        EXPECT_EQ(h.biWidth, c.w);
        EXPECT_EQ(h.biHeight, c.h);
        EXPECT_EQ(h.biPlanes, 1);
        EXPECT_EQ(h.biBitCount, 24);
        EXPECT_EQ(h.biCompression, 0u);
        EXPECT_EQ(h.biSizeImage, static_cast<std::uint32_t>(c.h) * c.rowLength);
        EXPECT_EQ(h.biXPelsPerMeter, 0);
        EXPECT_EQ(h.biYPelsPerMeter, 0);
        EXPECT_EQ(h.biClrUsed, 0u);
        EXPECT_EQ(h.biClrImportant, 0u);
        EXPECT_EQ(thumbnail->stride(), c.rowLength);
        // The thumbnail block holds exactly its header and h rows of the padded length, with
        // nothing over.
        ASSERT_EQ(thumbnail->bytes().size(), 40u + h.biSizeImage);

        int wrongPixels = 0;
        int dirtyPadding = 0;
        for (std::int32_t r = 0; r < c.h; ++r) {
            const std::uint8_t* row = thumbnail->RowFromTop(r);
            for (std::int32_t col = 0; col < c.w; ++col) {
                // Thumbnail row r, counted from the top, must equal source row r·e from the top,
                // and likewise for columns, so sampling starts at the top-left pixel and never
                // averages; with e = 7, thumbnail row 2, column 3 must carry source row 14, column
                // 21.
                const std::int32_t sr = r * c.e;
                const std::int32_t sc = col * c.e;
                if (row[3 * col] != static_cast<std::uint8_t>(sc) ||
                    row[3 * col + 1] != static_cast<std::uint8_t>(sr) ||
                    row[3 * col + 2] != static_cast<std::uint8_t>(((sr >> 8) << 4) | (sc >> 8))) {
                    ++wrongPixels;
                }
            }
            // Padding must be zero, which also shows that none of the source's 0xEE padding was
            // carried over.
            for (std::uint32_t b = 3 * static_cast<std::uint32_t>(c.w); b < c.rowLength; ++b) {
                if (row[b] != 0)
                    ++dirtyPadding;
            }
        }
        EXPECT_EQ(wrongPixels, 0);
        EXPECT_EQ(dirtyPadding, 0);
    }
}

TEST(MakeThumbnail, AcceptsBlockLongerThanItsRows) {
    // Global memory blocks may come back rounded up; the surplus is not picture.
    std::vector<std::uint8_t> source = CoordinateSource(160, 120);
    // Sixteen bytes of 0xAB after the last row must be ignored rather than cause a refusal.
    source.resize(source.size() + 16, 0xAB);
    std::optional<DibImage> thumbnail = MakeThumbnail(source);
    ASSERT_TRUE(thumbnail);
    EXPECT_EQ(thumbnail->width(), 80);
}

TEST(MakeThumbnail, RefusesWhatIsNotAUsableBottomUpPicture) {
    const std::vector<std::uint8_t> valid = CoordinateSource(160, 120);
    ASSERT_TRUE(MakeThumbnail(valid));

    struct Case {
        const char* what;
        std::size_t offset;  // byte of the header to overwrite
        std::vector<std::uint8_t> value;
    };
    // Each case patches little-endian header bytes at a field offset: 0 size, 4 width, 8 height,
    // 12 planes, 14 bits per pixel, 16 compression; a one-byte value replaces only the low byte,
    // which is enough because the valid 160 x 120 header has zero upper bytes in all of these
    // fields.
    const Case cases[] = {
        {"biSize 41", 0, {41}},
        {"width 0", 4, {0}},
        {"height 0", 8, {0}},
        {"top-down height -120", 8, {0x88, 0xFF, 0xFF, 0xFF}},
        {"two planes", 12, {2}},
        {"32 bits per pixel", 14, {32}},
        {"compressed", 16, {1}},
        {"height 121 overruns the data", 8, {121}},
        {"width 2^31-1 overruns the data", 4, {0xFF, 0xFF, 0xFF, 0x7F}},
        {"both sides 2^31-1", 4, {0xFF, 0xFF, 0xFF, 0x7F, 0xFF, 0xFF, 0xFF, 0x7F}},
    };
    // Height 121 asks for a 121st row of 480 bytes beyond the 120 rows the block holds, and a
    // width of 2^31-1 needs a row length that no 32-bit product can hold, so each must be refused.
    for (const Case& c : cases) {
        std::vector<std::uint8_t> bad = valid;
        // Each case patches its own copy of the valid block, so only one field is wrong at a time.
        std::copy(c.value.begin(), c.value.end(), bad.begin() + static_cast<long>(c.offset));
        EXPECT_FALSE(MakeThumbnail(bad)) << c.what;
    }

    EXPECT_FALSE(MakeThumbnail({})) << "no block";
    // 39 bytes cannot hold the 40-byte header, and dropping the final byte leaves the top row,
    // which a bottom-up bitmap stores last, one byte short.
    EXPECT_FALSE(MakeThumbnail(std::span(valid).first(39))) << "short header";
    EXPECT_FALSE(MakeThumbnail(std::span(valid).first(valid.size() - 1))) << "last byte missing";
    // 16 x 1200 reduces by 18 to 0 x 66: no bitmap at all.
    EXPECT_FALSE(MakeThumbnail(CoordinateSource(16, 1200))) << "sliver";
}

}  // namespace
}  // namespace vx::test
