#include "browser/win/global_block_memory.h"

#include <windows.h>

namespace vx {
namespace {

class GlobalHeap final : public BlockMemory {
  public:
    // Not GMEM_ZEROINIT: BitmapBlock writes every byte of the block (header, pixels and
    // the rows' zero padding), so clearing the megabytes first would only cost time.
    Handle Allocate(std::size_t bytes) override { return GlobalAlloc(GMEM_MOVEABLE, bytes); }
    std::uint8_t* Lock(Handle block) override {
        return static_cast<std::uint8_t*>(GlobalLock(static_cast<HGLOBAL>(block)));
    }
    void Unlock(Handle block) override { GlobalUnlock(static_cast<HGLOBAL>(block)); }
    void Free(Handle block) override { GlobalFree(static_cast<HGLOBAL>(block)); }
};

}  // namespace

BlockMemory& GlobalBlockMemory() {
    static GlobalHeap heap;
    return heap;
}

}  // namespace vx
