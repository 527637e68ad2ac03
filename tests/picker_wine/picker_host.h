#pragma once
// The test program as the data source's host: it loads the real Quellam.dll next to
// it, connects, drives the picker window with real messages and looks at it. The
// stand-in sti.dll beside the library serves a card folder of this test's own.

#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "dib/dib_image.h"
#include "tests/wine_support/screenshot.h"
#include "tests/wine_support/temp_folder.h"

namespace vx::test {

struct QuellamExports {
    HWND(WINAPI* connect)(const char*, HWND, DWORD) = nullptr;
    BOOL(WINAPI* disconnect)() = nullptr;
    HGLOBAL(WINAPI* getImage)() = nullptr;
    const BITMAPINFOHEADER*(WINAPI* getImageInfo)() = nullptr;
    BOOL(WINAPI* toFirstImage)() = nullptr;
    BOOL(WINAPI* toNextSelectedImage)() = nullptr;
};

// Loaded once for the whole test program, as a data source keeps it loaded.
HMODULE QuellamModule();
const QuellamExports& Quellam();

// The cards made at build time from photographs (scripts/make-test-cards).
std::string TestCard(const std::string& name);
// A card of the first `pictures` pictures of a built card, copied into `folder`.
void CopyCard(const std::string& card, const std::string& folder, int pictures);
// The names of a card's pictures ("SVXA0001", ...), in listing order.
std::vector<std::string> CardPictureNames(const std::string& folder);
// A JPEG stream decoded by the system's own decoder and packed as the camera code packs
// it (40-byte header, bottom-up rows padded to four bytes); empty when it does not decode.
DibImage DecodedLikeTheCamera(const std::uint8_t* data, std::size_t size);
// The grid thumbnail the picker makes of a whole JPEG file (a folder picture).
DibImage ExpectedFileThumbnail(const std::string& path);
// The grid thumbnail the picker makes of a card picture's thumbnail file.
DibImage ExpectedThumbnail(const std::string& cardFolder, const std::string& pictureName);
// Pixels of the thumbnail drawn in a grid cell (centred on its picture area) that
// differ from the bitmap the picker makes; -1 without a bitmap to compare with.
int ThumbnailMismatches(const Screenshot& shot, int cell, const DibImage& thumbnail);
// A bitmap resource of a module as 24-bit pixels, top row first.
Screenshot ResourceBitmap(HMODULE module, int id);
// The same from Quellam.dll.
Screenshot LibraryBitmap(int id);

// Records what the progress window ("Downloading...") is told: its texts as they are
// set, its owner each time it is shown, and the messages its bar receives ("range 1..12",
// "step 1", "position 0", "step it").
class ProgressTexts {
  public:
    ProgressTexts();
    ~ProgressTexts();
    ProgressTexts(const ProgressTexts&) = delete;
    ProgressTexts& operator=(const ProgressTexts&) = delete;
    const std::vector<std::string>& texts() const;
    int windowsShown() const;
    const std::vector<HWND>& owners() const;
    const std::vector<std::string>& barMessages() const;

  private:
    HHOOK hook_ = nullptr;
};

class PickerTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // The USB camera serves the first `pictures` pictures of the 30-picture card.
    void UseUsbCard(int pictures);
    void NoUsbCamera();
    void SetUsbFaults(const std::string& faults);

    HWND Connect(DWORD showFlags = 1);
    BOOL Disconnect();
    // Lets the window process what is queued (paints included), until nothing is left.
    void Pump();
    // A click on the picture area of a cell (0..8) with MK_CONTROL / MK_SHIFT bits.
    void Click(int cell, WPARAM keys = 0);
    void Command(int id);
    HWND Item(int id) const { return GetDlgItem(window_, id); }
    Screenshot Shot(const std::string& name);
    std::vector<std::string> StiLog() const;

    std::unique_ptr<TempFolder> work_;
    std::string card_;
    std::string stiLog_;
    HWND window_ = nullptr;
};

}  // namespace vx::test
