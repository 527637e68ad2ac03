// The thumbnail of a listed picture: fetched over the open link and decoded into the
// catalogue.

#include <algorithm>
#include <limits>

#include "camera/camera_link.h"
#include "camera/constants.h"
#include "camera/picture_names.h"

namespace vx {

bool CameraLink::FetchThumbnail(const PictureNode& node) {
    // The camera's own name bytes, whatever they are.
    const Download download = ReadCameraFile(node.thumbnailName, THUMBNAIL_READ_SIZE, nullptr);
    if (download.empty())
        return false;
    return !AddThumbnail(download.bytes(), node);
}

bool CameraLink::AddThumbnail(PictureBytes download, const PictureNode& node) {
    // An empty read is no thumbnail; a read size of 0 would mean a file to DecodeDownload.
    if (download.empty())
        return false;
    const std::uint32_t readSize = static_cast<std::uint32_t>(
        std::min<std::size_t>(download.size(), std::numeric_limits<std::uint32_t>::max()));
    // The catalogue knows the picture by a name that is safe as a file name.
    return DecodeDownload(download.data(), node.pictureSize, readSize,
                          CatalogueName(node.pictureName), true, nullptr);
}

}  // namespace vx
