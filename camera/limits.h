#pragma once
// What the system believes of the sizes the camera reports. A damaged card or a hostile
// device may announce anything; these limits lie well beyond what a real card and the
// camera's own pictures reach, so only broken values meet them. A picture beyond a
// limit is one that cannot be downloaded: it is named where the user asked for it,
// and nothing else stops.

#include <cstdint>

namespace vx {

// Directory blocks read from a card: a camera folder holds at most 9999 pictures,
// which fill 400 blocks of 25 records. Records beyond are not listed, so a broken
// directory length cannot keep a listing busy for hours.
inline constexpr std::uint32_t DIR_BLOCKS_MAX = 400;

// The largest picture file downloaded. The camera's pictures are baseline JPEG of
// 1792 x 1200 with 4:2:2 sampling: even its uncompressed samples take 4.2 MB, and its
// files are a few hundred KB. A larger size in the directory is a broken record (over
// serial it would also block the window for over a quarter of an hour).
inline constexpr std::uint32_t PICTURE_SIZE_MAX = 8u << 20;

// The largest frame decoded from a camera file. Thumbnails are 160 x 120, pictures
// 1792 x 1200; a larger frame declared in a camera file does not decode (a thumbnail
// then counts as corrupted, a picture cannot be handed over).
inline constexpr std::int32_t THUMBNAIL_FRAME_MAX_WIDTH = 640;
inline constexpr std::int32_t THUMBNAIL_FRAME_MAX_HEIGHT = 480;
inline constexpr std::int32_t PICTURE_FRAME_MAX_SIDE = 4096;

// Extra requests for the rest of one USB block that arrived short. The camera
// delivers a block whole or, after a hiccup, part of it; a block still short after
// these is not coming, and the picture is not whole.
inline constexpr int USB_SHORT_BLOCK_REFETCHES = 3;

}  // namespace vx
