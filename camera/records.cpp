/*
 * Converts the camera's wire records to and from bytes at fixed little-endian offsets, reads the
 * 20-byte records out of a USB directory block, and turns each directory record into a picture
 * node. Serial listings pass their records one at a time through MergeRecord, which uses the last
 * four name characters to pair a picture with its thumbnail so that both end up on one node.
 */
#include "camera/records.h"

#include <algorithm>
#include <cstring>

#include "dib/little_endian.h"

namespace vx {
namespace {

// The last four name characters: the key that pairs a picture with its thumbnail.
bool SameKey(const FileName8& a, const FileName8& b) {
    // Only bytes 4 to 7 count: "S1230045" and "T9990045" share the key "0045", whatever their
    // first four bytes hold.
    return std::equal(a.begin() + 4, a.end(), b.begin() + 4);
}

}  // namespace

FileName8 MakeFileName8(std::string_view name) {
    FileName8 out{};
    // Copies at most eight bytes and leaves the rest zero, so "AB" becomes 'A', 'B' and six zero
    // bytes.
    std::copy_n(name.begin(), std::min<std::size_t>(name.size(), NAME_LENGTH), out.begin());
    return out;
}

std::string ToString(const FileName8& name) {
    // A name with no zero byte gives all eight characters. A name that starts with a zero byte
    // gives an empty string.
    const auto end = std::find(name.begin(), name.end(), '\0');
    return std::string(name.begin(), end);
}

CameraFileRequest CameraFileRequest::ForDirectory(std::uint32_t offset, std::uint32_t length) {
    CameraFileRequest r;
    r.offset = offset;
    r.length = length;
    return r;
}

CameraFileRequest CameraFileRequest::ForFile(std::uint32_t offset, std::uint32_t length,
                                             const FileName8& file) {
    // Starts from the directory request so offset and length sit in the same place. Name bytes 0-7
    // then get the file, bytes 8-10 get "JPG", and the last byte gets zero.
    CameraFileRequest r = ForDirectory(offset, length);
    std::copy(file.begin(), file.end(), r.name.begin());
    std::memcpy(r.name.data() + NAME_LENGTH, "JPG", 3);
    r.name[WIRE_NAME_SIZE - 1] = '\0';
    return r;
}

std::array<std::uint8_t, CameraFileRequest::kSize> CameraFileRequest::Encode() const {
    std::array<std::uint8_t, kSize> out{};
    // Fields go at offsets 0, 4, 8 and 12, which matches the table in the header. The layout does
    // not depend on the struct's own packing.
    WriteLe32(out.data(), reserved);
    WriteLe32(out.data() + 4, offset);
    WriteLe32(out.data() + 8, length);
    std::memcpy(out.data() + 12, name.data(), name.size());
    return out;
}

CameraFileRequest CameraFileRequest::Decode(std::span<const std::uint8_t, kSize> bytes) {
    CameraFileRequest r;
    r.reserved = ReadLe32(bytes.data());
    r.offset = ReadLe32(bytes.data() + 4);
    r.length = ReadLe32(bytes.data() + 8);
    std::memcpy(r.name.data(), bytes.data() + 12, r.name.size());
    return r;
}

void DirectoryRecord::EncodeTo(std::span<std::uint8_t, kSize> out) const {
    std::memcpy(out.data(), name.data(), 8);
    std::memcpy(out.data() + 8, extension.data(), 3);
    out[11] = attributes;
    WriteLe16(out.data() + 12, time);
    WriteLe16(out.data() + 14, date);
    WriteLe32(out.data() + 16, size);
}

DirectoryRecord DirectoryRecord::Decode(std::span<const std::uint8_t, kSize> bytes) {
    DirectoryRecord r;
    std::memcpy(r.name.data(), bytes.data(), 8);
    std::memcpy(r.extension.data(), bytes.data() + 8, 3);
    r.attributes = bytes[11];
    r.time = ReadLe16(bytes.data() + 12);
    r.date = ReadLe16(bytes.data() + 14);
    r.size = ReadLe32(bytes.data() + 16);
    return r;
}

std::uint32_t DirectoryBlock::RecordCount() const {
    // A count above 25 would describe records beyond the block's end.
    return std::min<std::uint32_t>(bytes[DIR_COUNT_OFFSET], DIR_RECORDS_MAX);
}

DirectoryRecord DirectoryBlock::Record(std::uint32_t index) const {
    // Records start after the header, one every 20 bytes. Index 2 therefore starts at byte 12 + 2
    // × 20 = 52.
    const std::size_t at = DIR_HEADER_SIZE + std::size_t{index} * DIR_RECORD_SIZE;
    return DirectoryRecord::Decode(std::span<const std::uint8_t, DirectoryRecord::kSize>(
        bytes.data() + at, DirectoryRecord::kSize));
}

PictureNode NodeFromRecord(const DirectoryRecord& record) {
    PictureNode node;
    node.pictureName = record.name;
    // The first letter the directory shows is always overwritten: 'S' for the picture and 'T' for
    // the thumbnail, with the other seven bytes kept.
    node.pictureName[0] = 'S';
    node.thumbnailName = record.name;
    node.thumbnailName[0] = 'T';
    node.time = record.time;
    node.date = record.date;
    node.pictureSize = record.size;
    // The thumbnail read size is a fixed constant. It is not taken from the record.
    node.thumbnailReadSize = THUMBNAIL_READ_SIZE;
    return node;
}

bool MergeRecord(PictureList& list, const DirectoryRecord& record) {
    const PictureNode fresh = NodeFromRecord(record);
    bool created = false;
    auto byPicture = std::find_if(list.begin(), list.end(), [&](const PictureNode& n) {
        return SameKey(n.pictureName, fresh.pictureName);
    });
    // No node holds this key yet. The new node gets only its thumbnail fields here, and its
    // picture fields are filled in below.
    if (byPicture == list.end()) {
        PictureNode node;
        node.thumbnailName = fresh.thumbnailName;
        node.thumbnailReadSize = fresh.thumbnailReadSize;
        list.push_back(node);
        created = true;
    } else {
        byPicture->thumbnailName = fresh.thumbnailName;
        byPicture->thumbnailReadSize = fresh.thumbnailReadSize;
    }
    // The node that now carries this thumbnail key is the one just found or made.
    auto byThumbnail = std::find_if(list.begin(), list.end(), [&](const PictureNode& n) {
        return SameKey(n.thumbnailName, fresh.thumbnailName);
    });
    // The picture's name, size, time and date go onto the first node whose thumbnail key matches.
    byThumbnail->pictureName = fresh.pictureName;
    byThumbnail->pictureSize = fresh.pictureSize;
    byThumbnail->time = fresh.time;
    byThumbnail->date = fresh.date;
    return created;
}

}  // namespace vx
