#pragma once
// One camera picture fetched for the hand-off, in one owner: the bytes as downloaded,
// the catalogue entry they are the picture of, and the bitmap decoded from them (the
// very block the image call hands out) until the image call takes it; a bitmap never
// taken is freed with its owner. Nobody has to remember to forget it: it answers for the
// cursor entry only while that entry is the one it was fetched for.

#include <cstdint>
#include <optional>
#include <utility>

#include "camera/download.h"
#include "catalogue/picture_catalogue.h"
#include "dib/bitmap_block.h"

namespace vx {

class FetchedPicture {
  public:
    // The bytes of the catalogue's cursor entry.
    FetchedPicture(const PictureCatalogue& catalogue, Download bytes)
        : entry_(catalogue.cursor()), removals_(catalogue.removals()), bytes_(std::move(bytes)) {}

    // True when the catalogue's cursor is the entry these bytes were fetched for. An
    // entry removed since then cannot be mistaken for a newer one at its address.
    bool IsOfCursor(const PictureCatalogue& catalogue) const {
        return entry_ != nullptr && catalogue.cursor() == entry_ &&
               catalogue.removals() == removals_;
    }
    PictureBytes bytes() const { return bytes_.bytes(); }

    void KeepDecoded(std::optional<BitmapBlock> image) {
        decodes_ = image.has_value();
        decoded_ = std::move(image);
    }
    // The bytes decoded into a picture (whether or not the bitmap was taken since).
    bool decodes() const { return decodes_; }
    // The kept bitmap, once; none when it was taken already or never decoded.
    std::optional<BitmapBlock> TakeDecoded() { return std::exchange(decoded_, std::nullopt); }

  private:
    const PictureEntry* entry_;
    std::uint64_t removals_;
    Download bytes_;
    std::optional<BitmapBlock> decoded_;
    bool decodes_ = false;
};

}  // namespace vx
