// The thumbnail of a listed picture: fetched over the open link and decoded into the
// catalogue.

#include <algorithm>
#include <limits>

#include "camera/camera_link.h"
#include "camera/constants.h"

namespace vx {
namespace {

std::string_view WireName(const FileName8& name) {
    return {name.data(), name.size()};
}

}  // namespace

bool CameraLink::FetchThumbnail(const PictureNode& node) {
    const Download download =
        ReadPicture(WireName(node.thumbnailName), THUMBNAIL_READ_SIZE, nullptr);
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
    return DecodeDownload(download.data(), node.pictureSize, readSize, ToString(node.pictureName),
                          true, nullptr);
}

}  // namespace vx
