// From downloaded bytes or JPEG files to bitmaps: a new catalogue entry with its
// thumbnail, or a bitmap handed out.

#include <algorithm>
#include <cstring>
#include <limits>

#include "camera/camera_link.h"
#include "camera/constants.h"
#include "camera/limits.h"
#include "camera/messages.h"
#include "jpeg/jpeg_decoder.h"

namespace vx {
namespace {

// The camera's full pictures are this size; a thumbnail stands for one until the
// picture itself is decoded.
constexpr std::int32_t kNominalWidth = 1792;
constexpr std::int32_t kNominalHeight = 1200;

}  // namespace

std::optional<BitmapBlock> CameraLink::DecodePicture(PictureBytes download,
                                                     std::uint32_t pictureSize,
                                                     BlockMemory& memory) {
    // An empty download is no picture.
    if (download.empty())
        return std::nullopt;
    const std::uint32_t length = static_cast<std::uint32_t>(std::min<std::size_t>(
        {download.size(), pictureSize, std::numeric_limits<std::uint32_t>::max()}));
    // The decoder writes the rows straight into the block handed out: no second
    // buffer, no copy. A stream with a second frame header asks again; the first
    // block then goes.
    std::optional<BitmapBlock> block;
    JpegDecoder decoder;
    const bool decoded = decoder.DecodeMemoryInto(
        download.data(), length, [&](const BitmapInfoHeader& header) -> std::uint8_t* {
            block.reset();
            block = BitmapBlock::Create(memory, header);
            return block ? block->rows() : nullptr;
        });
    if (!decoded || !block) {
        if (decoder.status() == JpegStatus::NoMemory)
            env_.user.ShowMessage(kTextNoMemory);
        return std::nullopt;
    }
    block->Unlock();
    env_.catalogue.SetPictureInfo(decoder.header());
    return block;
}

std::optional<BitmapBlock> CameraLink::DecodeFolderPicture(const std::string& path,
                                                           BlockMemory& memory) {
    DibImage image;
    if (!DecodeDownload(nullptr, 0, 0, path, false, &image))
        return std::nullopt;
    std::optional<BitmapBlock> block = BitmapBlock::Copy(memory, image.bytes());
    if (!block)
        env_.user.ShowMessage(kTextNoMemory);
    return block;
}

bool CameraLink::AddFolderPicture(const std::string& path) {
    if (DecodeDownload(nullptr, 0, 0, path, true, nullptr))
        return true;
    env_.user.ShowMessage(kTextJpegNotSupported);
    return false;
}

bool CameraLink::DecodeDownload(const std::uint8_t* data, std::uint32_t pictureSize,
                                std::uint32_t readSize, const std::string& name, bool toCatalogue,
                                DibImage* out) {
    JpegDecoder decoder;
    // A camera file declaring a frame far beyond the camera's own costs no memory.
    if (readSize != 0) {
        if (toCatalogue)
            decoder.LimitFrame(THUMBNAIL_FRAME_MAX_WIDTH, THUMBNAIL_FRAME_MAX_HEIGHT);
        else
            decoder.LimitFrame(PICTURE_FRAME_MAX_SIDE, PICTURE_FRAME_MAX_SIDE);
    }
    const std::uint8_t* pixels = nullptr;
    if (readSize == 0) {
        pixels = decoder.DecodeFile(name);
        if (decoder.status() == JpegStatus::CannotOpen ||
            decoder.status() == JpegStatus::CannotRead) {
            env_.user.ShowMessage(kTextJpegFileError);
            return false;
        }
    } else if (data == nullptr) {
        return false;
    } else if (toCatalogue) {
        // The thumbnail's stream starts at a fixed offset; a read too short to hold even
        // its first marker is no thumbnail.
        if (readSize < THUMBNAIL_OFFSET + 2)
            return false;
        pixels = decoder.DecodeMemory(data + THUMBNAIL_OFFSET, readSize - THUMBNAIL_OFFSET);
    } else {
        pixels = decoder.DecodeMemory(data, std::min(pictureSize, readSize));
    }
    if (pixels == nullptr) {
        if (decoder.status() == JpegStatus::NoMemory)
            env_.user.ShowMessage(kTextNoMemory);
        return false;
    }

    BitmapInfoHeader header = decoder.header();
    std::optional<DibImage> image =
        DibImage::Create(header.biWidth, header.biHeight, header.biXPelsPerMeter);
    if (!image) {
        env_.user.ShowMessage(kTextNoMemory);
        return false;
    }
    const std::size_t rows = image->bytes().size() - BitmapInfoHeader::kSize;
    std::memcpy(image->pixels(), pixels, std::min<std::size_t>(rows, header.biSizeImage));

    if (toCatalogue) {
        env_.catalogue.AddPicture(name.c_str(), pictureSize, readSize, image->bytes());
        if (pictureSize != 0 && !name.empty() && name[0] == 'S') {
            header.biWidth = kNominalWidth;
            header.biHeight = kNominalHeight;
        }
    } else if (out != nullptr) {
        *out = std::move(*image);
    }
    // The new entry, or the entry being handed over, is the cursor.
    env_.catalogue.SetPictureInfo(header);
    return true;
}

}  // namespace vx
