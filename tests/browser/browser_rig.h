#pragma once
// A browser wired to the virtual camera (through the camera tests' rig), a recording
// window and in-memory files, plus the pictures the tests put on the card or into the
// catalogue.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "browser/browser.h"
#include "browser/browser_config.h"
#include "tests/browser/recording_view.h"
#include "tests/browser/test_files.h"
#include "tests/camera/camera_rig.h"
#include "tests/dib/test_block_memory.h"

namespace vx::test {

namespace vc = vx::virtualcam;

// A small JPEG of the camera's kind (16 x 8), different for every `i`.
Bytes PictureJpeg(int i);
// Bytes that do not decode as a JPEG stream.
Bytes BrokenJpeg();
// A card of n pictures "SBCD0001".. with thumbnails; picture i holds PictureJpeg(i).
vc::Card CameraCard(int n);
// The card name of picture i (1-based): "SBCD0001".
std::string PictureName(int i);

// What the system's decoder makes of a JPEG stream: width, height and pixel rows.
struct Decoded {
    std::int32_t width = 0;
    std::int32_t height = 0;
    Bytes pixels;
};
Decoded DecodeWithDecoder(const Bytes& jpeg);
// The same view of a handed-out bitmap.
Decoded Contents(const DibImage& image);
// The same view of a block handed out, whose header must also be the decoder's.
Decoded Contents(const BitmapBlock& block);
bool operator==(const Decoded& a, const Decoded& b);

// A 16 x 8 packed bitmap for catalogue entries made directly.
Bytes SmallDib();
// Camera-like entries "SBCD0001".. with thumbnails and non-zero sizes, appended.
void AddCameraEntries(PictureCatalogue& catalogue, int n);
// Folder-like entries: full paths as names, sizes 0, with thumbnails.
void AddFolderEntries(PictureCatalogue& catalogue, const std::vector<std::string>& paths);
// 0-based indexes of the selected entries.
std::vector<int> SelectedIndexes(const PictureCatalogue& catalogue);
// Marks the 0-based indexes; the cursor stays.
void SelectIndexes(PictureCatalogue& catalogue, std::initializer_list<int> indexes);

struct BrowserRig {
    // `maxDownloadBytes`: the most memory a download may take; lower, a larger picture
    // finds no memory.
    explicit BrowserRig(const BrowserConfig& config = kQuellamBrowser,
                        BrowserFiles* files = nullptr,
                        std::uint32_t maxDownloadBytes = kMaxDownloadBytes);

    // The camera on USB, the link open, the camera's log empty.
    void OpenUsb();
    // The camera on COM1 only, the serial link open, the port's log empty.
    void OpenSerial();
    // A card of n pictures listed and fetched over USB; the window's logs cleared.
    void Download(int n);
    // Forgets what the window recorded so far (control states stay).
    void ClearLogs();
    // The window paints the grid: the browser lays it out and records what was painted.
    GridLayout Paint();
    // The USB file-block requests for one card file ("SBCD0001").
    int BlockRequests(const std::string& name) const;
    // Takes `count` pictures as a data source does (header call, image call, step to
    // the next selected): the contents of each block handed out, in order.
    std::vector<Decoded> TakePictures(int count);

    Rig stand;  // the virtual camera, its still-image system, ports and clock
    vc::VirtualCamera& camera = stand.camera;
    RecordingView view;
    MemoryFiles memory;
    TestBlockMemory blocks;  // the hand-out memory
    Browser browser;
};

}  // namespace vx::test
