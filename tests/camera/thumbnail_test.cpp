// From downloads to pictures: thumbnails into the catalogue over both transports, the
// nominal picture size, corrupted thumbnails, and decoding for hand-off and from files.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "jpeg/jpeg_decoder.h"
#include "camera/messages.h"
#include "tests/camera/camera_rig.h"
#include "tests/dib/test_block_memory.h"

namespace vx::test {
namespace {

using ::testing::ElementsAre;
namespace vc = vx::virtualcam;

// "SBCD0001", "TBCD0001", ...: the kind letter first, then the key appended to it.
FileName8 FileOf(char kind, int i) {
    std::string name(1, kind);
    name += Key(i);
    return MakeFileName8(name);
}

// Builds the node a listing would make for picture i, with the standard thumbnail read size that
// the catalogue entries below report as 28672.
PictureNode Node(int i, std::uint32_t pictureSize) {
    PictureNode n;
    n.pictureName = FileOf('S', i);
    n.thumbnailName = FileOf('T', i);
    n.pictureSize = pictureSize;
    n.thumbnailReadSize = THUMBNAIL_READ_SIZE;
    return n;
}

// On both transports a thumbnail that was fetched and decoded is added and the call returns false.
// The entry keeps the node's 5000-byte picture size and 28672-byte thumbnail size.
TEST(FetchThumbnail, AddsTheDecodedThumbnailWithTheNominalPictureSize) {
    for (const bool serial : {false, true}) {
        Rig rig;
        rig.camera.card = CardOf(2, 5000, ReadFixture("thumb_160x120.jpg"));
        serial ? rig.OpenSerial() : rig.OpenUsb();
        EXPECT_FALSE(rig.link->FetchThumbnail(Node(2, 5000))) << serial;
        ASSERT_EQ(rig.catalogue.count(), 1) << serial;
        const PictureEntry& entry = *rig.catalogue.cursor();
        EXPECT_STREQ(entry.name(), "SBCD0002");
        EXPECT_EQ(entry.pictureSize(), 5000u);
        EXPECT_EQ(entry.thumbnailSize(), 28672u);
        // The entry's header carries a 1792 × 1200 picture size, not the 160 × 120 of the
        // thumbnail fixture.
        EXPECT_EQ(entry.pictureInfo().biWidth, 1792);
        EXPECT_EQ(entry.pictureInfo().biHeight, 1200);
        EXPECT_EQ(entry.pictureInfo().biXPelsPerMeter, 2835);
        ASSERT_NE(entry.thumbnail(), nullptr);
        // The stored thumbnail is 80 × 60, half the fixture's 160 × 120 each way.
        EXPECT_EQ(entry.thumbnail()->width(), 80);
        EXPECT_EQ(entry.thumbnail()->height(), 60);
        if (serial) {
            const Bytes& written = rig.ports.log("COM1").written;
            // Over serial the thumbnail is selected by 0xC2, the eight name bytes, "JPG" and a
            // blank, all before any block is read.
            const Bytes select = {0xC2, 'T', 'B', 'C', 'D', '0', '0', '0', '2', 'J', 'P', 'G', ' '};
            EXPECT_TRUE(std::equal(select.begin(), select.end(), written.begin()));
            // 28672 / 512 = 56 serial block reads.
            EXPECT_EQ(std::count(written.begin(), written.end(), 0xC4), 56);
        } else {
            // 28672 / 4096 = 7 USB read escapes.
            EXPECT_EQ(rig.camera.usb.CountEscapes(0x1004), 7);
        }
    }
}

TEST(FetchThumbnail, ReportsAThumbnailThatDoesNotDecodeAndAddsNothing) {
    Rig rig;
    rig.camera.card = CardOf(1, 5000, ReadFixture("thumb_160x120.jpg"));
    // The same stream one byte further on.
    Bytes shifted(28672, 0);
    const Bytes jpeg = ReadFixture("thumb_160x120.jpg");
    std::copy(jpeg.begin(), jpeg.end(), shifted.begin() + 2124);
    rig.camera.card.AddPicture("XYZ0002", Pattern(100), shifted);
    rig.OpenUsb();
    PictureNode node = Node(1, 5000);
    node.pictureName = MakeFileName8("SXYZ0002");
    node.thumbnailName = MakeFileName8("TXYZ0002");
    // A thumbnail that was fetched but does not decode makes FetchThumbnail return true and leaves
    // the catalogue empty.
    EXPECT_TRUE(rig.link->FetchThumbnail(node));
    EXPECT_EQ(rig.catalogue.count(), 0);
}

TEST(FetchThumbnail, AddsNothingWhenTheThumbnailCannotBeFetched) {
    Rig rig;
    rig.camera.card = CardOf(1, 5000, ReadFixture("thumb_160x120.jpg"));
    rig.OpenUsb();
    // Node 9 is not on the card, so the fetch fails and returns false.
    EXPECT_FALSE(rig.link->FetchThumbnail(Node(9, 5000)));  // no such file
    rig.link->CloseSerialPort();
    // A rig with no link opened also returns false; the line after checks that neither rig's
    // catalogue gained an entry.
    Rig none;
    EXPECT_FALSE(none.link->FetchThumbnail(Node(1, 5000)));
    EXPECT_EQ(rig.catalogue.count() + none.catalogue.count(), 0);
}

TEST(DecodeDownload, RefusesThumbnailReadsTooShortToHoldAStream) {
    Rig rig;
    const Bytes data(2124, 0xFF);
    // A 2124-byte read, which ends exactly where the shifted stream starts, is refused, as is a
    // null buffer with the full length. Neither shows a message.
    EXPECT_FALSE(rig.link->DecodeDownload(data.data(), 5000, 2124, "SBCD0001", true, nullptr));
    EXPECT_FALSE(rig.link->DecodeDownload(nullptr, 5000, 28672, "SBCD0001", true, nullptr));
    EXPECT_EQ(rig.catalogue.count(), 0);
    EXPECT_TRUE(rig.user.messages.empty());
}

// The thumbnail first gives the entry the 1792-wide header. Decoding the picture itself then fills
// out and replaces that header with the decoded one, and no second entry is added.
TEST(DecodeDownload, HandsOutThePictureAndGivesTheEntryItsRealHeader) {
    Rig rig;
    const Bytes thumb = vc::Card::MakeThumbnailFile(ReadFixture("thumb_160x120.jpg"));
    ASSERT_TRUE(rig.link->DecodeDownload(thumb.data(), 5000, 28672, "SBCD0001", true, nullptr));
    ASSERT_EQ(rig.catalogue.GetPictureInfo()->biWidth, 1792);

    const Bytes picture = ReadFixture("picture_64x48.jpg");
    DibImage out;
    ASSERT_TRUE(rig.link->DecodeDownload(picture.data(), static_cast<std::uint32_t>(picture.size()),
                                         static_cast<std::uint32_t>(picture.size()), "SBCD0001",
                                         false, &out));
    JpegDecoder reference;
    const std::uint8_t* pixels =
        reference.DecodeMemory(picture.data(), static_cast<std::uint32_t>(picture.size()));
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(out.header(), reference.header());
    EXPECT_TRUE(std::equal(out.pixels(), out.pixels() + reference.header().biSizeImage, pixels));
    EXPECT_EQ(*rig.catalogue.GetPictureInfo(), reference.header());
    EXPECT_EQ(rig.catalogue.count(), 1);
}

// With a null buffer and zero sizes, the name is used as a path and the file is decoded from disk.
// The entry is named by the path, keeps the real 64-pixel width, and has a thumbnail size of 0. A
// missing file shows the format error and leaves the catalogue as it was.
TEST(DecodeDownload, DecodesAFileOrSaysTheFileIsUnreadable) {
    Rig rig;
    const std::string path = std::string(VX_CAMERA_FIXTURES) + "/picture_64x48.jpg";
    ASSERT_TRUE(rig.link->DecodeDownload(nullptr, 0, 0, path, true, nullptr));
    ASSERT_EQ(rig.catalogue.count(), 1);
    EXPECT_EQ(rig.catalogue.cursor()->name(), path);
    // A folder picture keeps its real size.
    EXPECT_EQ(rig.catalogue.GetPictureInfo()->biWidth, 64);
    EXPECT_EQ(rig.catalogue.cursor()->thumbnailSize(), 0u);

    EXPECT_FALSE(rig.link->DecodeDownload(nullptr, 0, 0, path + ".missing", true, nullptr));
    EXPECT_THAT(rig.user.messages, ElementsAre("JPEG File format error!"));
    EXPECT_EQ(rig.catalogue.count(), 1);
}

// A thumbnail file is added with the node's name and sizes. The shifted and the empty downloads
// are refused without any message to the user.
TEST(AddThumbnail, AddsADecodedThumbnailFileAndRefusesOthers) {
    const Bytes good = vc::Card::MakeThumbnailFile(ReadFixture("thumb_160x120.jpg"));
    Bytes shifted(28672, 0);
    const Bytes jpeg = ReadFixture("thumb_160x120.jpg");
    std::copy(jpeg.begin(), jpeg.end(), shifted.begin() + 2124);
    const struct {
        const char* name;
        Bytes download;
        bool added;
    } cases[] = {{"thumbnail", good, true}, {"shifted", shifted, false}, {"empty", {}, false}};
    for (const auto& c : cases) {
        Rig rig;
        EXPECT_EQ(rig.link->AddThumbnail(c.download, Node(3, 7000)), c.added) << c.name;
        ASSERT_EQ(rig.catalogue.count(), c.added ? 1 : 0) << c.name;
        EXPECT_TRUE(rig.user.messages.empty()) << c.name;
        if (!c.added)
            continue;
        EXPECT_STREQ(rig.catalogue.cursor()->name(), "SBCD0003");
        EXPECT_EQ(rig.catalogue.cursor()->pictureSize(), 7000u);
        EXPECT_EQ(rig.catalogue.cursor()->thumbnailSize(), 28672u);
        EXPECT_EQ(rig.catalogue.GetPictureInfo()->biWidth, 1792);
    }
}

// The decoder's own result for a JPEG stream, to compare hand-outs with.
struct Reference {
    // The decoder member is declared before pixels, so it is built first and can already be used
    // in pixels' initializer.
    explicit Reference(const Bytes& jpeg)
        : pixels(decoder.DecodeMemory(jpeg.data(), static_cast<std::uint32_t>(jpeg.size()))) {}
    // A match requires a successful reference decode, an equal header, and the first biSizeImage
    // pixel bytes equal.
    bool Matches(const DibImage& image) const {
        return pixels != nullptr && image.header() == decoder.header() &&
               std::equal(image.pixels(), image.pixels() + decoder.header().biSizeImage, pixels);
    }
    // A block handed out: exactly the header and the rows, every byte written.
    bool Matches(const BitmapBlock& block) const {
        // The block must be exactly kSize header bytes followed by biSizeImage pixel bytes, so a
        // longer block fails the size check.
        const Bytes bytes = TestBlockMemory::Read(block.handle());
        const BitmapInfoHeader& h = decoder.header();
        return pixels != nullptr && bytes.size() == BitmapInfoHeader::kSize + h.biSizeImage &&
               BitmapInfoHeader::ReadFrom(bytes.data()) == h &&
               std::equal(bytes.begin() + BitmapInfoHeader::kSize, bytes.end(), pixels);
    }
    JpegDecoder decoder;
    const std::uint8_t* pixels;
};

// The picture is padded up to whole 512-byte blocks with 0xD9; for example, a 1000-byte picture
// becomes 2 × 512 = 1024 bytes. Only the first picture.size() bytes are decoded.
TEST(DecodePicture, DecodesThePictureSizeOfAPaddedDownloadAndGivesTheEntryItsHeader) {
    Rig rig;
    rig.catalogue.AddPicture("SBCD0001", 5000, 28672, {});
    const Bytes picture = ReadFixture("picture_64x48.jpg");
    const Reference reference(picture);
    // A serial download is whole 512-byte blocks; what follows the picture is not decoded.
    Bytes padded = picture;
    padded.resize((picture.size() / 512 + 1) * 512, 0xD9);
    TestBlockMemory blocks;
    std::optional<BitmapBlock> image =
        rig.link->DecodePicture(padded, static_cast<std::uint32_t>(picture.size()), blocks);
    ASSERT_TRUE(image.has_value());
    EXPECT_TRUE(reference.Matches(*image));
    // One block, the one decoded into, unlocked for its receiver.
    EXPECT_EQ(blocks.allocated(), 1);
    EXPECT_EQ(TestBlockMemory::LockCount(image->handle()), 0);
    image.reset();
    EXPECT_EQ(blocks.live(), 0);
    EXPECT_EQ(blocks.misuse(), 0);
    EXPECT_EQ(*rig.catalogue.GetPictureInfo(), reference.decoder.header());
    EXPECT_EQ(rig.catalogue.count(), 1);
}

// An empty download, or a picture size of 100 that cuts the stream, yields no block and no
// message. The entry's header width stays 0.
TEST(DecodePicture, RefusesEmptyAndCutDownloadsWithoutAMessage) {
    Rig rig;
    rig.catalogue.AddPicture("SBCD0001", 5000, 28672, {});
    const Bytes picture = ReadFixture("picture_64x48.jpg");
    TestBlockMemory blocks;
    EXPECT_FALSE(rig.link->DecodePicture({}, 5000, blocks).has_value());
    // A picture size smaller than the download cuts the stream.
    EXPECT_FALSE(rig.link->DecodePicture(picture, 100, blocks).has_value());
    EXPECT_TRUE(rig.user.messages.empty());
    EXPECT_EQ(rig.catalogue.GetPictureInfo()->biWidth, 0);
    // Any block the cut picture was being decoded into was given up with it.
    EXPECT_EQ(blocks.live(), 0);
}

// When block memory is refused, the no-memory text is shown and nothing is returned; the
// optional's bool test is what EXPECT_FALSE checks.
TEST(DecodePicture, SaysSoWhenNoBlockCanBeHad) {
    Rig rig;
    rig.catalogue.AddPicture("SBCD0001", 5000, 28672, {});
    const Bytes picture = ReadFixture("picture_64x48.jpg");
    TestBlockMemory blocks;
    blocks.refuse = true;
    EXPECT_FALSE(
        rig.link->DecodePicture(picture, static_cast<std::uint32_t>(picture.size()), blocks));
    EXPECT_THAT(rig.user.messages, ElementsAre(kTextNoMemory));
    EXPECT_EQ(rig.catalogue.GetPictureInfo()->biWidth, 0);
}

// The file at the path is decoded into a block equal to the reference decode. The entry's header
// becomes the real 64-pixel one and no entry is added. A missing path shows the format error.
TEST(DecodeFolderPicture, HandsOutTheFileOrSaysItIsUnreadable) {
    Rig rig;
    const std::string path = std::string(VX_CAMERA_FIXTURES) + "/picture_64x48.jpg";
    rig.catalogue.AddPicture(path.c_str(), 0, 0, {});
    TestBlockMemory blocks;
    const std::optional<BitmapBlock> image = rig.link->DecodeFolderPicture(path, blocks);
    ASSERT_TRUE(image.has_value());
    EXPECT_TRUE(Reference(ReadFixture("picture_64x48.jpg")).Matches(*image));
    EXPECT_EQ(rig.catalogue.GetPictureInfo()->biWidth, 64);
    EXPECT_EQ(rig.catalogue.count(), 1);

    EXPECT_FALSE(rig.link->DecodeFolderPicture(path + ".missing", blocks).has_value());
    EXPECT_THAT(rig.user.messages, ElementsAre("JPEG File format error!"));
}

// A file that is not a JPEG, here this test's own source, gets only the not-supported message. A
// missing file gets the read error first and then not-supported. An added file has picture and
// thumbnail sizes of 0.
TEST(AddFolderPicture, AddsTheFileByPathOrSaysItIsNoJpeg) {
    const std::string fixtures = VX_CAMERA_FIXTURES;
    const std::string notSupported = "JPEG file format is not supported or contain errors!";
    const struct {
        const char* name;
        std::string path;
        std::vector<std::string> messages;
    } cases[] = {
        {"picture", fixtures + "/picture_64x48.jpg", {}},
        {"not a JPEG", fixtures + "/../thumbnail_test.cpp", {notSupported}},
        {"missing", fixtures + "/missing.jpg", {"JPEG File format error!", notSupported}},
    };
    for (const auto& c : cases) {
        Rig rig;
        const bool added = c.messages.empty();
        EXPECT_EQ(rig.link->AddFolderPicture(c.path), added) << c.name;
        EXPECT_EQ(rig.user.messages, c.messages) << c.name;
        ASSERT_EQ(rig.catalogue.count(), added ? 1 : 0) << c.name;
        if (!added)
            continue;
        EXPECT_EQ(rig.catalogue.cursor()->name(), c.path);
        EXPECT_EQ(rig.catalogue.cursor()->pictureSize(), 0u);
        EXPECT_EQ(rig.catalogue.cursor()->thumbnailSize(), 0u);
        EXPECT_EQ(rig.catalogue.GetPictureInfo()->biWidth, 64);
    }
}

}  // namespace
}  // namespace vx::test
