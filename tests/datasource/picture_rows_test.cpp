// The picture of a memory transfer: which handed-out blocks are read as rows (anything
// else is refused without reading past the block).
#include "datasource/picture_rows.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>

#include "dib/little_endian.h"
#include "tests/datasource/fake_source_host.h"

namespace vx::test {
namespace {

struct BadBlock {
    const char* name;
    std::function<void(std::vector<std::uint8_t>&)> spoil;
};
void PrintTo(const BadBlock& c, std::ostream* out) {
    *out << c.name;
}

class PictureRowsRefuse : public testing::TestWithParam<BadBlock> {};

TEST_P(PictureRowsRefuse, Block) {
    std::vector<std::uint8_t> block = PackedPicture(5, 3, 1);
    ASSERT_TRUE(twain::PictureRows::Of(block).has_value());
    GetParam().spoil(block);
    EXPECT_FALSE(twain::PictureRows::Of(block).has_value());
}

INSTANTIATE_TEST_SUITE_P(
    Table, PictureRowsRefuse,
    testing::Values(
        BadBlock{"LastRowShort", [](auto& b) { b.pop_back(); }},
        BadBlock{"HeaderOnlyPart", [](auto& b) { b.resize(39); }},
        BadBlock{"EightBits", [](auto& b) { vx::WriteLe16(b.data() + 14, 8); }},
        BadBlock{"Compressed", [](auto& b) { vx::WriteLe32(b.data() + 16, 1); }},
        BadBlock{"ColourTable", [](auto& b) { vx::WriteLe32(b.data() + 32, 2); }},
        BadBlock{"NoWidth", [](auto& b) { vx::WriteLe32(b.data() + 4, 0); }},
        BadBlock{"NegativeWidth", [](auto& b) { vx::WriteLe32(b.data() + 4, 0xFFFFFFFB); }},
        BadBlock{"NoHeight", [](auto& b) { vx::WriteLe32(b.data() + 8, 0); }},
        BadBlock{"SmallestHeight", [](auto& b) { vx::WriteLe32(b.data() + 8, 0x80000000); }},
        BadBlock{"HugeHeight", [](auto& b) { vx::WriteLe32(b.data() + 8, 0x7FFFFFFF); }},
        BadBlock{"HeaderBeyondBlock", [](auto& b) { vx::WriteLe32(b.data(), 4000); }}),
    [](const auto& info) { return std::string(info.param.name); });

// Rows come from the top in red, green, blue, for bottom-up and top-down bitmaps; a
// strip holds only whole rows and stops at the last one.
TEST(PictureRows, CopiesWholeRowsFromTheTop) {
    for (const std::int32_t height : {3, -3}) {
        SCOPED_TRACE(height);
        const std::vector<std::uint8_t> block = PackedPicture(2, height, 0);
        const auto rows = twain::PictureRows::Of(block);
        ASSERT_TRUE(rows);
        std::vector<std::uint8_t> out(14, 0xEE);  // two rows and two bytes
        ASSERT_EQ(rows->CopyTopDown(block, 1, out), 2u);
        const std::size_t stride = 8;
        for (std::uint32_t r = 0; r < 2; ++r) {
            const std::size_t stored = height > 0 ? 3 - 1 - (1 + r) : 1 + r;
            const std::uint8_t* bgr = block.data() + 40 + stride * stored;
            for (std::size_t x = 0; x < 2; ++x) {
                EXPECT_EQ(out[r * 6 + 3 * x], bgr[3 * x + 2]);
                EXPECT_EQ(out[r * 6 + 3 * x + 1], bgr[3 * x + 1]);
                EXPECT_EQ(out[r * 6 + 3 * x + 2], bgr[3 * x]);
            }
        }
        EXPECT_EQ(out[12], 0xEE);
        EXPECT_EQ(rows->CopyTopDown(block, 2, out), 1u);
        EXPECT_EQ(rows->CopyTopDown(block, 3, out), 0u);
    }
}

}  // namespace
}  // namespace vx::test
