#pragma once
// The camera browser's logic, shared by the library's picker and the stand-alone
// program: the catalogue and the camera link it works on, the grid's selection
// gestures and paging, the commands behind the buttons, and the hand-off of pictures
// to a data source. The window shell forwards messages here and draws what the grid
// layout says; everything that decides something lives in this class.
//
// Runs on the window's thread. Calls out through BrowserView may run modal loops
// (message boxes, the folder picker, the data source) that dispatch further messages
// back into the same object. One rule keeps that safe: while a command that talks to
// the camera or the disk runs, every other command, grid click and picture call that
// arrives is refused (it does nothing; a picture call returns its failure value). Only
// the data source's calls from inside the READY and CLOSE notifications are let in, and
// the window's own life: a window destroyed meanwhile leaves the running command on
// the link it started with, and the command stops at its next look, touching nothing.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "browser/browser_config.h"
#include "browser/browser_view.h"
#include "browser/fetched_picture.h"
#include "browser/geometry.h"
#include "camera/camera_link.h"
#include "camera/clock.h"
#include "camera/serial_port.h"
#include "camera/still_image.h"
#include "catalogue/picture_catalogue.h"
#include "dib/bitmap_block.h"
#include "dib/dib_image.h"

namespace vx {

// What the data source hears from the picker (the library adds its data group).
inline constexpr std::uint16_t MSG_PICKER_READY = 0x4001;
inline constexpr std::uint16_t MSG_PICKER_CLOSE = 0x4002;
// ACQUIRE hands this many pictures on without a warning; one more asks first.
inline constexpr std::int32_t kMostPicturesWithoutWarning = 30;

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
    // Where the bitmaps handed to the data source are decoded: the host's movable
    // blocks, which the receiver takes over. Outlives the browser.
    BlockMemory& handOutMemory;
    // The most memory a download may take (tests lower it to play a machine without).
    std::uint32_t maxDownloadBytes = kMaxDownloadBytes;
};

// One cell of the grid as the paint draws it.
struct GridCell {
    bool selectedFrame = false;
    // Set for cells that show an entry; the thumbnail may still be missing.
    bool filled = false;
    const DibImage* thumbnail = nullptr;
    std::string label;
};

// What the paint draws: the nine cells from the catalogue's cursor on. When the first
// cell has no thumbnail no picture is drawn at all, and no cell counts as filled.
using GridLayout = std::array<GridCell, kGridCells>;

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
    // The window is gone. The next window starts at once on a fresh link, taking
    // commands, and finds the camera afresh; a call still running (inside a modal loop)
    // keeps the old link until it ends. The catalogue stays.
    void WindowDestroyed();

    // --- buttons and paging state ---
    void UpdatePageButtons();
    void EnableCommandControls(bool enable);

    // --- grid ---
    // The nine cells from the cursor on, as the next paint draws them.
    GridLayout LayoutGrid() const;
    // The paint drew `layout`: its filled cells are the ones clicks find from now on. A
    // paint that drew no pictures leaves the record of the last one that did.
    void GridPainted(const GridLayout& layout);
    // Slot 1..9 under a client point among the cells last painted filled, or 0.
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
    // Runs the command the configuration binds to `id`; false when it has none.
    bool RunCommand(int id);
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
    // The data source's calls. Refused (null, none, false) while another command runs,
    // except from inside the READY and CLOSE notifications.
    const BitmapInfoHeader* GetImageInfo();
    // A decoded picture in a block of the platform's hand-out memory, which the caller
    // takes over (BitmapBlock::Release), or none.
    std::optional<BitmapBlock> GetImage();
    bool ToNextSelectedImage();
    bool ToFirstImage();

    // --- state, read by the shell and by tests ---
    PictureCatalogue& catalogue() { return catalogue_; }
    const PictureCatalogue& catalogue() const { return catalogue_; }
    // The link of the window that exists.
    CameraLink& link() { return *link_; }
    LinkMode linkMode() const { return link_->mode(); }
    bool gridInput() const { return gridInput_; }
    // No command is running: commands, clicks and picture calls are taken.
    bool idle() const { return admitting_ == Admitting::Anything; }
    const std::string& folder() const { return folder_; }
    void SetFolder(std::string folder) { folder_ = std::move(folder); }
    std::span<const std::uint8_t> clickList() const {
        return {clickList_.data(), static_cast<std::size_t>(clickCount_)};
    }
    // Whether the last paint that drew pictures filled cell 0..8.
    bool cellPaintedFilled(int cell) const {
        return paintedFilled_[static_cast<std::size_t>(cell)];
    }
    std::uint16_t acquireCount() const { return acquireCount_; }
    bool infoPending() const { return infoPending_; }
    std::int32_t handedOver() const { return handedOver_; }
    std::int32_t handOutCount() const { return handOutCount_; }
    std::int32_t returnRow() const { return returnRow_; }

  private:
    // Who may start a call now.
    enum class Admitting { Anything, DataSourceCalls, Nothing };
    enum class Caller { Window, DataSource };

    // A command while it runs: it refuses every other arrival, keeps the link it started
    // with, and knows the window it started in. After every call that may run a modal
    // loop the command asks windowStands(); once its window is gone it stops at once,
    // touching neither the catalogue nor the new window.
    class RunningCommand {
      public:
        explicit RunningCommand(Browser& browser);
        ~RunningCommand();
        RunningCommand(const RunningCommand&) = delete;
        RunningCommand& operator=(const RunningCommand&) = delete;

        CameraLink& link() const { return *link_; }
        bool windowStands() const { return browser_.window_ == window_; }

      private:
        Browser& browser_;
        std::shared_ptr<CameraLink> link_;
        std::uint64_t window_;
        Admitting before_;
    };
    // The command, or none when it is refused.
    std::optional<RunningCommand> Begin(Caller caller);

    std::shared_ptr<CameraLink> MakeLink();
    // One call into the data source, which may make its picture calls (and close or
    // reconnect the window) from inside. False when it cannot be reached.
    bool Notify(std::uint16_t message, std::uint32_t data);
    // EXIT's work, also run by a command that must end the picker.
    void RequestClose();
    void ClearClickList() { clickCount_ = 0; }
    void RemoveFromClickList(std::uint8_t index);
    void RepaintGridArea();
    void StartUp(const RunningCommand& command);
    void DownloadFromCamera(const RunningCommand& command);
    void SaveSelected(const RunningCommand& command, const std::string& chosenFolder);
    // Whether the save may write `path`: yes when no such file exists, else the user's
    // answer to the overwrite question; none when the window went meanwhile.
    std::optional<bool> MayWrite(const RunningCommand& command, const std::string& path);
    // Fetches and decodes the cursor's camera picture for the hand-off; false when
    // nothing was fetched or the window went meanwhile.
    bool FetchCursorPicture(const RunningCommand& command);
    std::optional<BitmapBlock> HandOverCameraPicture(const RunningCommand& command);
    std::optional<BitmapBlock> HandOverFolderPicture(const RunningCommand& command);

    const BrowserConfig& config_;
    BrowserPlatform platform_;
    BrowserView& view_;
    PictureCatalogue catalogue_;
    // The window's link; a running command holds its own reference.
    std::shared_ptr<CameraLink> link_;
    Admitting admitting_ = Admitting::Anything;
    // Counts windows: a command compares it with the one it started in.
    std::uint64_t window_ = 0;

    bool gridInput_ = true;
    std::string folder_ = "C:\\WINDOWS\\TWAIN_32\\VX2917\\SAMPLE\\";
    std::uint8_t pressSlot_ = 0;
    HeldKeys pressKeys_;
    std::int32_t clickCount_ = 0;
    std::array<std::uint8_t, kClickListSize> clickList_{};
    std::array<bool, kGridCells> paintedFilled_{};

    // Hand-off state. handOutCount_ is module-wide in the library, which has one browser.
    std::uint16_t acquireCount_ = 0;
    bool infoPending_ = false;
    std::int32_t handedOver_ = 0;
    std::int32_t returnRow_ = 0;
    std::int32_t handOutCount_ = 0;
    // The last camera picture fetched for the hand-off.
    std::optional<FetchedPicture> fetched_;
};

}  // namespace vx
