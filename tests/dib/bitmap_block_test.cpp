#include "dib/bitmap_block.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "dib/dib_image.h"
#include "tests/dib/test_block_memory.h"

namespace vx::test {
namespace {

BitmapInfoHeader Header(std::int32_t width, std::int32_t height) {
    BitmapInfoHeader h;
    h.biWidth = width;
    h.biHeight = height;
    h.biXPelsPerMeter = h.biYPelsPerMeter = 2835;
    return h;
}

// Whatever the memory held, a block reads as a zero-filled block with the bitmap
// copied in: the header whole, the row padding zero, the pixels as written. A width
// of 16 has no padding, 5 has one byte a row, 1 three.
TEST(BitmapBlock, WritesTheHeaderAndZeroesTheRowPaddingSoOnlyPixelsAreLeftToTheCaller) {
    for (const std::int32_t width : {16, 5, 1}) {
        TestBlockMemory memory;
        const std::int32_t height = 3;
        std::optional<BitmapBlock> block = BitmapBlock::Create(memory, Header(width, height));
        ASSERT_TRUE(block) << width;
        const std::uint32_t stride = RowStride24(static_cast<std::uint32_t>(width));
        for (std::int32_t r = 0; r < height; ++r)
            std::memset(block->rows() + static_cast<std::size_t>(r) * stride, 0x40 + r,
                        3 * static_cast<std::size_t>(width));
        block->Unlock();

        std::optional<DibImage> expected = DibImage::Create(width, height, 2835);
        for (std::int32_t r = 0; r < height; ++r)
            std::memset(expected->pixels() + static_cast<std::size_t>(r) * stride, 0x40 + r,
                        3 * static_cast<std::size_t>(width));
        const auto bytes = TestBlockMemory::Read(block->handle());
        EXPECT_TRUE(std::ranges::equal(bytes, expected->bytes())) << width;
        EXPECT_EQ(block->size(), expected->bytes().size()) << width;
        EXPECT_EQ(TestBlockMemory::LockCount(block->handle()), 0) << width;
    }
}

TEST(BitmapBlock, RefusesOtherBitmapsAndGivesUpTheBlockWhenMemoryFails) {
    TestBlockMemory memory;
    BitmapInfoHeader eightBits = Header(16, 8);
    eightBits.biBitCount = 8;
    BitmapInfoHeader topDown = Header(16, -8);
    EXPECT_FALSE(BitmapBlock::Create(memory, eightBits));
    EXPECT_FALSE(BitmapBlock::Create(memory, topDown));
    EXPECT_FALSE(BitmapBlock::Create(memory, Header(DibImage::kMaxSide + 1, 8)));
    EXPECT_EQ(memory.allocated(), 0);
    memory.refuse = true;
    EXPECT_FALSE(BitmapBlock::Create(memory, Header(16, 8)));
    const std::uint8_t packed[48] = {40};
    EXPECT_FALSE(BitmapBlock::Copy(memory, packed));
}

// A block is freed exactly once: by its last owner, unless released to a receiver,
// who then holds it unlocked.
TEST(BitmapBlock, IsFreedByItsLastOwnerUnlessReleased) {
    TestBlockMemory memory;
    {
        std::optional<BitmapBlock> a = BitmapBlock::Create(memory, Header(16, 8));
        ASSERT_TRUE(a);  // still locked: going out of scope must unlock and free it
        std::optional<BitmapBlock> b = BitmapBlock::Copy(memory, std::vector<std::uint8_t>(424, 7));
        ASSERT_TRUE(b);
        EXPECT_EQ(TestBlockMemory::Read(b->handle()), std::vector<std::uint8_t>(424, 7));
        BitmapBlock moved = std::move(*b);
        *b = std::move(*a);  // the copy's old place takes the first block
        EXPECT_EQ(memory.live(), 2);
    }
    EXPECT_EQ(memory.live(), 0);
    EXPECT_EQ(memory.misuse(), 0);

    std::optional<BitmapBlock> c = BitmapBlock::Create(memory, Header(16, 8));
    ASSERT_TRUE(c);
    BlockMemory::Handle handle = c->Release();
    c.reset();
    EXPECT_EQ(memory.live(), 1);
    EXPECT_EQ(TestBlockMemory::LockCount(handle), 0);
    memory.Free(handle);  // the receiver's
    EXPECT_EQ(memory.misuse(), 0);
}

}  // namespace
}  // namespace vx::test
