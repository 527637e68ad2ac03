/*
 * Builds the material the browser tests work with: small synthetic JPEG pictures and camera cards
 * made from them, catalogue entries added directly, and comparable views of decoded pixels.
 * BrowserRig wires one Browser to the rig's virtual camera, the recording view, either the given
 * files or its own memory files, and the test block memory. Its helpers open a link, download a
 * card, clear the view's logs and pull pictures the way a data source does. OpenUsb, OpenSerial
 * and Download clear the camera-side and window logs once their set-up is done, so that later
 * counts such as BlockRequests see only the calls the test itself caused.
 */
#include "tests/browser/browser_rig.h"

#include <algorithm>
#include <cstring>

#include "jpeg/jpeg_decoder.h"
#include "tests/jpeg/stream_builder.h"

namespace vx::test {
namespace {

// A block with only its DC coefficient set and every other coefficient zero, so each block decodes
// to one flat tone.
Block Dc(int dc) {
    Block b{};
    b[0] = dc;
    return b;
}

}  // namespace

// For example, i = 1 gives DC values -485, 389, -193 and 145, while i = 101, which is used for a
// thumbnail, gives 55, -7, -193 and 45.
Bytes PictureJpeg(int i) {
    // Four DC values per picture (two luma blocks, two chroma) that change with i.
    const int step = i % 64;
    return BuildPicture(16, 8,
                        {Dc(-500 + 15 * step), Dc(400 - 11 * step), Dc(-200 + 7 * (i % 50)),
                         Dc(150 - 5 * (i % 40))});
}

Bytes BrokenJpeg() {
    Bytes b = PictureJpeg(1);
    // Keep SOI and a few bytes of the first segment, then garbage.
    b.resize(12);
    b.insert(b.end(), {0x12, 0x34, 0x56, 0x78, 0x9A});
    return b;
}

std::string PictureName(int i) {
    std::string name = "S";  // appended to, not prefixed: GCC 12 warns on "S" + key
    name += Key(i);
    return name;
}

// Keys run from 1 to n, and n of 0 or less gives an empty card. Picture i's thumbnail is built
// from PictureJpeg(i + 100), so its bytes differ from those of the picture itself.
vc::Card CameraCard(int n) {
    vc::Card card;
    for (int i = 1; i <= n; ++i)
        card.AddPicture(Key(i), PictureJpeg(i), vc::Card::MakeThumbnailFile(PictureJpeg(i + 100)));
    return card;
}

// A stream the decoder rejects (null pixels) gives an empty Decoded of 0 x 0 with no pixels. The
// copy length is the header's biSizeImage.
Decoded DecodeWithDecoder(const Bytes& jpeg) {
    JpegDecoder decoder;
    const std::uint8_t* pixels =
        decoder.DecodeMemory(jpeg.data(), static_cast<std::uint32_t>(jpeg.size()));
    if (pixels == nullptr)
        return {};
    const BitmapInfoHeader& h = decoder.header();
    return {h.biWidth, h.biHeight, Bytes(pixels, pixels + h.biSizeImage)};
}

// The pixel byte count is the image's whole byte size less the info header's size.
Decoded Contents(const DibImage& image) {
    const std::size_t rows = image.bytes().size() - BitmapInfoHeader::kSize;
    return {image.width(), image.height(), Bytes(image.pixels(), image.pixels() + rows)};
}

// Returns an empty Decoded when the block is shorter than a header, or when its header differs in
// any field from the one built here. That header has the same width and height, an image size
// equal to the bytes after the header, both resolutions set to 2835, and every other field at its
// default.
Decoded Contents(const BitmapBlock& block) {
    const Bytes bytes = TestBlockMemory::Read(block.handle());
    if (bytes.size() < BitmapInfoHeader::kSize)
        return {};
    const BitmapInfoHeader h = BitmapInfoHeader::ReadFrom(bytes.data());
    BitmapInfoHeader expected;  // what the decoder reports for a frame of that size
    expected.biWidth = h.biWidth;
    expected.biHeight = h.biHeight;
    expected.biSizeImage = static_cast<std::uint32_t>(bytes.size() - BitmapInfoHeader::kSize);
    expected.biXPelsPerMeter = expected.biYPelsPerMeter = 2835;
    if (!(h == expected))
        return {};
    return {h.biWidth, h.biHeight, Bytes(bytes.begin() + BitmapInfoHeader::kSize, bytes.end())};
}

// Pixels are compared byte by byte, so two failed decodes (0 x 0, no bytes) are equal.
bool operator==(const Decoded& a, const Decoded& b) {
    return a.width == b.width && a.height == b.height && a.pixels == b.pixels;
}

Bytes SmallDib() {
    const std::optional<DibImage> image = DibImage::Create(16, 8, 0);
    return Bytes(image->bytes().begin(), image->bytes().end());
}

// Every entry shares the same thumbnail bytes and the same two size arguments. Names run from
// PictureName(1) to PictureName(n) and are appended after any existing entries.
void AddCameraEntries(PictureCatalogue& catalogue, int n) {
    const Bytes dib = SmallDib();
    for (int i = 1; i <= n; ++i)
        catalogue.AddPicture(PictureName(i).c_str(), 1000, 28672, dib);
}

void AddFolderEntries(PictureCatalogue& catalogue, const std::vector<std::string>& paths) {
    const Bytes dib = SmallDib();
    for (const std::string& path : paths)
        catalogue.AddPicture(path.c_str(), 0, 0, dib);
}

// The index advances together with the list walk, so it is the entry's 0-based position; selected
// second and fourth entries give {1, 3}.
std::vector<int> SelectedIndexes(const PictureCatalogue& catalogue) {
    std::vector<int> selected;
    int index = 0;
    for (const PictureEntry* e = catalogue.head(); e != nullptr; e = e->next(), ++index) {
        if (e->selected() != 0)
            selected.push_back(index);
    }
    return selected;
}

// A range with equal start and end marks just that one entry. Listing an index twice marks it
// again.
void SelectIndexes(PictureCatalogue& catalogue, std::initializer_list<int> indexes) {
    for (int i : indexes)
        catalogue.SelectRange(static_cast<unsigned>(i), static_cast<unsigned>(i));
}

// The browser is declared last in BrowserRig, so stand, view, memory and blocks are already built
// when it takes references to them. When `files` is given, it must outlive the rig.
BrowserRig::BrowserRig(const BrowserConfig& config, BrowserFiles* files,
                       std::uint32_t maxDownloadBytes)
    : browser(config,
              BrowserPlatform{stand.sti, &stand.ports, stand.clock, view,
                              files != nullptr ? *files : memory, blocks, maxDownloadBytes}) {}

void BrowserRig::OpenUsb() {
    browser.OpenUsbLink();
    camera.usb.ClearCalls();
}

// Emptying the still-image system's device list leaves no USB camera, and COM2 is attached to
// nothing, so the camera on COM1 is the only one the serial link can find.
void BrowserRig::OpenSerial() {
    stand.ports.Attach("COM1", &camera.serial);
    stand.ports.Attach("COM2", nullptr);
    stand.sti.devices.clear();
    browser.OpenSerialLink();
    stand.ports.ClearLog("COM1");
}

// The card is set first because both the link opening and the download read it.
void BrowserRig::Download(int n) {
    camera.card = CameraCard(n);
    OpenUsb();
    browser.DownloadFromCamera();
    camera.usb.ClearCalls();
    ClearLogs();
}

void BrowserRig::ClearLogs() {
    view.repaints.clear();
    view.updates = 0;
    view.messages.clear();
    view.questions.clear();
    view.progress = {};
    view.notifications.clear();
}

// The trailing space in the prefix keeps longer codes beginning with 1004 out. The name may appear
// anywhere in the call's description.
int BrowserRig::BlockRequests(const std::string& name) const {
    const std::vector<std::string> calls = Describe(camera.usb.calls());
    return static_cast<int>(std::count_if(calls.begin(), calls.end(), [&](const std::string& c) {
        return c.rfind("Escape 1004 ", 0) == 0 && c.find(name) != std::string::npos;
    }));
}

// If GetImage yields nothing, no entry is added but the rig still steps on, so the result can be
// shorter than `count`.
std::vector<Decoded> BrowserRig::TakePictures(int count) {
    std::vector<Decoded> images;
    for (int k = 0; k < count; ++k) {
        browser.GetImageInfo();
        if (std::optional<BitmapBlock> image = browser.GetImage())
            images.push_back(Contents(*image));
        browser.ToNextSelectedImage();
    }
    return images;
}

GridLayout BrowserRig::Paint() {
    const GridLayout layout = browser.LayoutGrid();
    browser.GridPainted(layout);
    return layout;
}

}  // namespace vx::test
