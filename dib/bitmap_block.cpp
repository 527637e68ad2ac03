/*
 * Builds and owns a block of host memory that holds a packed 24-bit bitmap. Create allocates and
 * locks the block, then writes the header and each row's padding, and leaves it locked for the
 * caller's pixel writes. Copy fills a block from bytes that already exist and leaves it unlocked.
 * The handle, size and lock pointer travel together through moves, Unlock, Release and Reset, and
 * Reset frees whatever handle is still held.
 */
#include "dib/bitmap_block.h"

#include <cstring>
#include <utility>

#include "dib/dib_image.h"

namespace vx {

std::optional<BitmapBlock> BitmapBlock::Create(BlockMemory& memory,
                                               const BitmapInfoHeader& header) {
    // IsBottomUp24 only requires each side to be at least one, so the upper limits are checked
    // here.
    if (!header.IsBottomUp24() || header.biWidth > DibImage::kMaxSide ||
        header.biHeight > DibImage::kMaxSide)
        return std::nullopt;
    const auto width = static_cast<std::uint32_t>(header.biWidth);
    const auto height = static_cast<std::uint32_t>(header.biHeight);
    const std::uint32_t stride = RowStride24(width);
    BitmapInfoHeader h = header;
    // Example: width 5 gives a stride of 16 (15 pixel bytes plus one pad byte), so height 3 gives
    // biSizeImage 48 and a block of 88 bytes.
    h.biSizeImage = stride * height;
    const std::size_t size = BitmapInfoHeader::kSize + h.biSizeImage;
    BlockMemory::Handle handle = memory.Allocate(size);
    if (handle == nullptr)
        return std::nullopt;
    BitmapBlock block(memory, handle, size);
    block.locked_ = memory.Lock(handle);
    if (block.locked_ == nullptr)
        return std::nullopt;  // freed on the way out
    h.WriteTo(block.locked_);
    const std::uint32_t used = 3 * width;
    // Only the bytes past 3 x width in each row are zeroed: with width 5 that is byte 15 of each
    // 16-byte row. When the width is a multiple of four the stride equals 3 x width and nothing is
    // written.
    if (stride != used) {
        for (std::uint32_t r = 0; r < height; ++r)
            std::memset(block.rows() + std::size_t{r} * stride + used, 0, stride - used);
    }
    return block;
}

std::optional<BitmapBlock> BitmapBlock::Copy(BlockMemory& memory,
                                             std::span<const std::uint8_t> packed) {
    BlockMemory::Handle handle = memory.Allocate(packed.size());
    if (handle == nullptr)
        return std::nullopt;
    // The object owns the handle before the lock is tried, so a failed lock still frees it.
    // locked_ is never set here, so the block comes back unlocked.
    BitmapBlock block(memory, handle, packed.size());
    std::uint8_t* to = memory.Lock(handle);
    if (to == nullptr)
        return std::nullopt;
    std::memcpy(to, packed.data(), packed.size());
    memory.Unlock(handle);
    return block;
}

BitmapBlock::BitmapBlock(BitmapBlock&& other) noexcept
    : memory_(other.memory_),
      handle_(std::exchange(other.handle_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      locked_(std::exchange(other.locked_, nullptr)) {}

BitmapBlock& BitmapBlock::operator=(BitmapBlock&& other) noexcept {
    // The self-move guard is needed because Reset would otherwise free the very handle that is
    // about to be taken over.
    if (this != &other) {
        Reset();
        memory_ = other.memory_;
        handle_ = std::exchange(other.handle_, nullptr);
        size_ = std::exchange(other.size_, 0);
        locked_ = std::exchange(other.locked_, nullptr);
    }
    return *this;
}

BitmapBlock::~BitmapBlock() {
    Reset();
}

void BitmapBlock::Unlock() {
    if (locked_ != nullptr)
        memory_->Unlock(handle_);
    // Clearing locked_ makes a second Unlock do nothing, and rows() returns null afterwards.
    locked_ = nullptr;
}

BlockMemory::Handle BitmapBlock::Release() {
    Unlock();
    size_ = 0;
    // Unlocking first means the handle given out is never left locked. A null handle and zero size
    // leave Reset in the destructor nothing to free.
    return std::exchange(handle_, nullptr);
}

void BitmapBlock::Reset() {
    Unlock();
    if (handle_ != nullptr)
        memory_->Free(handle_);
    handle_ = nullptr;
    size_ = 0;
}

}  // namespace vx
