#pragma once
// Block memory for the native tests: movable blocks on the C heap, each behind a handle
// that is not its address. New blocks are filled with a pattern, not zeros, so a byte
// nobody wrote shows in a comparison; the memory counts live and locked blocks, can be
// told to refuse, and records misuse (a lock of a freed block, a free of a locked one).
// A block never freed is a leak the address sanitizer reports.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "dib/bitmap_block.h"

namespace vx::test {

class TestBlockMemory final : public BlockMemory {
  public:
    static constexpr std::uint8_t kFill = 0xA5;

    Handle Allocate(std::size_t bytes) override {
        if (refuse)
            return nullptr;
        auto* block =
            new Block{static_cast<std::uint8_t*>(std::malloc(bytes == 0 ? 1 : bytes)), bytes, 0};
        std::memset(block->data, kFill, bytes);
        ++live_;
        ++allocated_;
        return block;
    }
    std::uint8_t* Lock(Handle handle) override {
        Block* block = Known(handle);
        if (block == nullptr)
            return nullptr;
        ++block->locks;
        return block->data;
    }
    void Unlock(Handle handle) override {
        Block* block = Known(handle);
        if (block == nullptr || block->locks == 0) {
            ++misuse_;
            return;
        }
        --block->locks;
    }
    void Free(Handle handle) override {
        Block* block = Known(handle);
        if (block == nullptr)
            return;
        if (block->locks != 0)
            ++misuse_;
        std::free(block->data);
        delete block;
        --live_;
    }

    // The bytes of a block, read as its receiver would (nothing locks it meanwhile).
    static std::vector<std::uint8_t> Read(Handle handle) {
        const auto* block = static_cast<const Block*>(handle);
        return block == nullptr ? std::vector<std::uint8_t>{}
                                : std::vector<std::uint8_t>(block->data, block->data + block->size);
    }
    static int LockCount(Handle handle) { return static_cast<const Block*>(handle)->locks; }

    // Blocks allocated and not yet freed; blocks ever allocated; misuses seen.
    int live() const { return live_; }
    int allocated() const { return allocated_; }
    int misuse() const { return misuse_; }

    bool refuse = false;  // Allocate fails while set

  private:
    struct Block {
        std::uint8_t* data;
        std::size_t size;
        int locks;
    };
    Block* Known(Handle handle) {
        if (handle == nullptr)
            ++misuse_;
        return static_cast<Block*>(handle);
    }

    int live_ = 0;
    int allocated_ = 0;
    int misuse_ = 0;
};

}  // namespace vx::test
