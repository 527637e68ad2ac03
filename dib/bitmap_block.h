#pragma once
// A packed 24-bit bitmap (the 40-byte header, then the rows, as in DibImage) in a
// movable block of memory that belongs to the host: the block the library hands to
// the data source, which takes it over by its handle. The portable core reaches the
// host's memory through BlockMemory; the Windows shell implements it with the global
// heap, tests with the C heap.
//
// The block handed out is zero-initialised where the bitmap does not fill it: Create
// writes the whole header (its unused fields zero) and zeroes the padding at the end
// of every row, and its caller writes every pixel byte. So a block reads exactly as a
// zero-filled block with the bitmap copied in, whatever the memory held before, and
// the host need not clear megabytes that are written over at once. (A decoded frame's
// width is a multiple of 16: its rows have no padding at all.)

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "dib/bitmap_info_header.h"

namespace vx {

class BlockMemory {
  public:
    using Handle = void*;

    virtual ~BlockMemory() = default;
    // A new movable block of `bytes` bytes, or null when memory cannot be had.
    virtual Handle Allocate(std::size_t bytes) = 0;
    // The block's address, valid until the matching Unlock; null when it cannot be locked.
    virtual std::uint8_t* Lock(Handle block) = 0;
    virtual void Unlock(Handle block) = 0;
    virtual void Free(Handle block) = 0;
};

class BitmapBlock {
  public:
    // A block for a bitmap of this header's width and height (40 + rows bytes), locked,
    // with the header (biSizeImage set to the rows' size) and the rows' padding written;
    // the caller writes 3 x width pixel bytes at the start of every row from rows() on,
    // then calls Unlock. Empty when the header is not a bottom-up 24-bit one within
    // DibImage's limits, or the memory refuses.
    static std::optional<BitmapBlock> Create(BlockMemory& memory, const BitmapInfoHeader& header);
    // A copy of a packed bitmap (header and rows), unlocked; empty when memory refuses.
    static std::optional<BitmapBlock> Copy(BlockMemory& memory,
                                           std::span<const std::uint8_t> packed);

    BitmapBlock(BitmapBlock&& other) noexcept;
    BitmapBlock& operator=(BitmapBlock&& other) noexcept;
    BitmapBlock(const BitmapBlock&) = delete;
    BitmapBlock& operator=(const BitmapBlock&) = delete;
    // Frees the block unless it was released.
    ~BitmapBlock();

    // While locked (after Create, before Unlock): the rows, bottom row first.
    std::uint8_t* rows() const {
        return locked_ != nullptr ? locked_ + BitmapInfoHeader::kSize : nullptr;
    }
    void Unlock();

    BlockMemory::Handle handle() const { return handle_; }
    std::size_t size() const { return size_; }
    // Gives the block up to the caller, unlocked: it is no longer freed here.
    BlockMemory::Handle Release();

  private:
    BitmapBlock(BlockMemory& memory, BlockMemory::Handle handle, std::size_t size)
        : memory_(&memory), handle_(handle), size_(size) {}
    void Reset();

    BlockMemory* memory_;
    BlockMemory::Handle handle_;
    std::size_t size_;
    std::uint8_t* locked_ = nullptr;
};

}  // namespace vx
