#pragma once
// The bitmaps the picker hands to the data source live in the global heap: movable
// blocks the receiver takes over by handle and frees with GlobalFree.

#include "dib/bitmap_block.h"

namespace vx {

// The one global-heap memory of the module; it holds no state.
BlockMemory& GlobalBlockMemory();

}  // namespace vx
