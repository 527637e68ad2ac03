#pragma once
// The camera browser's logic, shared by the library's picker and the stand-alone
// program: the catalogue and the camera link it works on, the grid's selection
// gestures and paging, the commands behind the buttons, and the hand-off of pictures
// to a data source. The window shell forwards messages here and draws what the grid
// layout says; everything that decides something lives in this class.
//
// Runs on the window's thread. Calls out through BrowserView may run modal loops
// (message boxes, the folder picker, the data source) that dispatch further messages
// back into the same object; every handler leaves its state consistent before such
// a call.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "browser/browser_config.h"
#include "browser/browser_view.h"
#include "browser/geometry.h"
#include "camera/camera_link.h"
#include "camera/clock.h"
#include "camera/serial_port.h"
#include "camera/still_image.h"
#include "catalogue/picture_catalogue.h"
#include "dib/dib_image.h"

namespace vx {

// What the data source hears from the picker (the library adds its data group).
inline constexpr std::uint16_t MSG_PICKER_READY = 0x4001;
inline constexpr std::uint16_t MSG_PICKER_CLOSE = 0x4002;
// ACQUIRE warns above this many pictures.
inline constexpr std::int32_t kMaxQuietAcquire = 30;

// The keys held when a mouse button went down.
struct HeldKeys {
    bool control = false;
    bool shift = false;
};

struct BrowserPlatform {
    StillImageSystem& stillImage;
    SerialPortSystem* serialPorts;  // null in the stand-alone program
    Clock& clock;
    BrowserView& view;
    BrowserFiles& files;
};

// One cell of the grid as the paint draws it.
struct GridCell {
    bool selectedFrame = false;
    // Set for cells that show an entry; the thumbnail may still be missing.
    bool filled = false;
    const DibImage* thumbnail = nullptr;
    std::string label;
};

class Browser {
  public:
    static constexpr std::size_t kClickListSize = 500;

    Browser(const BrowserConfig& config, const BrowserPlatform& platform);
    ~Browser();
    Browser(const Browser&) = delete;
    Browser& operator=(const Browser&) = delete;

    const BrowserConfig& config() const { return config_; }

    // --- window life ---
    // The start-up link choice, then the download from the camera or the start-up message.
    void StartUp();
    // The window is gone: the picture buffer is released and the link reset, so the next
    // window finds the camera afresh. The catalogue stays.
    void WindowDestroyed();

    // --- buttons and paging state ---
    void UpdatePageButtons();
    void EnableCommandControls(bool enable);

    // --- grid ---
    // The nine cells from the cursor on; records which cells were filled.
    std::array<GridCell, kGridCells> LayoutGrid();
    // Slot 1..9 under a client point among the filled cells, or 0.
    int HitTest(Point p) const;
    void ButtonDown(Point p, HeldKeys keys);
    void ButtonUp(Point p);
    void ClickSlot(int slot, bool plain, bool shift);
    void RepaintFrames();
    void Next();
    void Prev();
    void FirstRows();
    void LastRows();

    // --- commands ---
    void OpenUsbLink();
    void OpenSerialLink();
    void DownloadFromCamera();  // FROMDSC
    void SaveToFolder();        // FROMFILE
    void DeleteSelected();      // DELETE
    void SelectAll();           // SELECT
    void LoadFolder();          // 1005

    // --- hand-off to the data source ---
    void Acquire();
    void Exit();
    const BitmapInfoHeader* GetImageInfo();
    // A decoded picture the caller takes over, or none.
    std::optional<DibImage> GetImage();
    bool ToNextSelectedImage();
    bool ToFirstImage();

    // --- state, read by the shell and by tests ---
    PictureCatalogue& catalogue() { return catalogue_; }
    const PictureCatalogue& catalogue() const { return catalogue_; }
    CameraLink& link() { return *link_; }
    LinkMode linkMode() const { return link_->mode(); }
    bool gridInput() const { return gridInput_; }
    const std::string& folder() const { return folder_; }
    void SetFolder(std::string folder) { folder_ = std::move(folder); }
    std::span<const std::uint8_t> clickList() const {
        return {clickList_.data(), static_cast<std::size_t>(clickCount_)};
    }
    bool slotFilled(int cell) const { return slotFilled_[static_cast<std::size_t>(cell)]; }
    std::uint16_t acquireCount() const { return acquireCount_; }
    bool infoPending() const { return infoPending_; }
    std::int32_t handedOver() const { return handedOver_; }
    std::int32_t handOutCount() const { return handOutCount_; }
    std::int32_t returnRow() const { return returnRow_; }

  private:
    // Held by every call that may reach the camera link. The window can be destroyed
    // from inside a modal loop of such a call (a message box, the folder picker, the data
    // source); the link it is using is then reset only once the outermost call is over.
    class Busy {
      public:
        explicit Busy(Browser& browser) : browser_(browser) { ++browser_.busy_; }
        ~Busy();
        Busy(const Busy&) = delete;
        Busy& operator=(const Busy&) = delete;

      private:
        Browser& browser_;
    };

    void MakeLink();
    void ResetLink();
    void ClearClickList() { clickCount_ = 0; }
    void RemoveFromClickList(std::uint8_t index);
    void RepaintGridArea();
    // The Exit command, when a download could not get memory.
    void RunExitIfDue();
    // The picture buffer no longer holds the bytes of a handed-over picture.
    void ForgetFetchedPicture();
    void SaveSelected(const std::string& chosenFolder);
    // Fetches (once) and decodes the cursor's camera picture for the hand-off.
    bool FetchCursorPicture();
    std::optional<DibImage> HandOverCameraPicture();
    std::optional<DibImage> HandOverFolderPicture();

    const BrowserConfig& config_;
    BrowserPlatform platform_;
    BrowserView& view_;
    PictureCatalogue catalogue_;
    std::unique_ptr<CameraLink> link_;
    int busy_ = 0;
    bool linkResetDue_ = false;

    bool gridInput_ = true;
    std::string folder_ = "C:\\WINDOWS\\TWAIN_32\\VX2917\\SAMPLE\\";
    std::uint8_t pressSlot_ = 0;
    HeldKeys pressKeys_;
    std::int32_t clickCount_ = 0;
    std::array<std::uint8_t, kClickListSize> clickList_{};
    std::array<bool, kGridCells> slotFilled_{};

    // Hand-off state. handOutCount_ is module-wide in the library, which has one browser.
    std::uint16_t acquireCount_ = 0;
    bool infoPending_ = false;
    std::int32_t handedOver_ = 0;
    std::int32_t returnRow_ = 0;
    std::int32_t handOutCount_ = 0;
    // The cursor picture as fetched and decoded for the hand-off: whose it is, and the
    // decoded bitmap while GetImage has not taken it yet.
    const PictureEntry* fetchedEntry_ = nullptr;  // the entry the last fetch was for
    bool fetchedBytes_ = false;                   // and whether it brought its bytes
    std::optional<DibImage> decoded_;
};

}  // namespace vx
