#pragma once
// The one connection between a browser window and the camera: which transport is open
// and the still-image objects or the serial port behind it. Every camera operation is a
// member in a USB and a serial form, and one that picks the form by mode(); callers use
// the latter. Downloads hand their bytes to the caller (Download); the link keeps none.
//
// Everything runs on the window's thread and blocks it for the whole exchange. An
// exchange may show a message (a card error), whose modal loop can run anything, this
// link's own commands included: each exchange holds the device or the port it started
// on, so closing the link's port or releasing its device meanwhile frees nothing that
// exchange still uses.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "camera/clock.h"
#include "camera/download.h"
#include "camera/records.h"
#include "camera/serial_port.h"
#include "camera/still_image.h"
#include "camera/user_side.h"
#include "catalogue/picture_catalogue.h"
#include "dib/bitmap_block.h"
#include "dib/dib_image.h"

namespace vx {

enum class LinkMode : std::uint8_t { None = 0, Usb = 1, Serial = 2 };

// What the link works with; all of it outlives the link.
// The most memory one download takes; more counts as memory that cannot be had.
inline constexpr std::uint32_t kMaxDownloadBytes = 256u << 20;

struct CameraEnvironment {
    StillImageSystem& stillImage;
    // Null in the stand-alone program, which has no serial transport and no serial button.
    SerialPortSystem* serialPorts = nullptr;
    Clock& clock;
    UserSide& user;
    PictureCatalogue& catalogue;
    // Largest download the link will allocate. Sizes come from the camera's directory,
    // so a broken record must not make the program try to take gigabytes.
    std::uint32_t maxDownloadBytes = kMaxDownloadBytes;
};

class CameraLink {
  public:
    explicit CameraLink(const CameraEnvironment& environment);
    // Closes the port and releases the USB objects (once no exchange holds them).
    ~CameraLink();
    CameraLink(const CameraLink&) = delete;
    CameraLink& operator=(const CameraLink&) = delete;

    // --- transports (usb_link.cpp, serial_link.cpp, link_choice.cpp) ---
    // Finds the still-image device described exactly "VX2917" and creates it in data
    // mode. No message, no change of mode.
    bool OpenUsbCamera();
    void ReleaseUsbCamera();
    // Opens the named port at 115200/8/N/2 and probes it; null when no camera answers.
    // Leaves the link state alone.
    std::unique_ptr<SerialPort> OpenSerialPort(const std::string& name);
    void CloseSerialPort();
    // The "USB" and serial link commands.
    void OpenUsbLink();
    void OpenSerialLink();
    // USB first, then serial. True when a link is open: the caller then runs its
    // download-from-camera command. Otherwise the start-up message has been shown.
    bool ChooseLinkAtStartUp();

    // --- listing (listing_usb.cpp, listing_serial.cpp, listing_driver.cpp) ---
    // Both clear the catalogue early, add nodes to `head` and return how many they made.
    std::int32_t ListPicturesUsb(PictureList& head);
    std::int32_t ListPicturesSerial(PictureList& head);
    // The download command's listing over the open link: USB with its retries and the
    // four-line message, serial once, nothing without a link.
    std::int32_t ListPictures(PictureList& head);

    // --- transfer, decoding and delete (transfer.cpp, transfer_usb.cpp,
    //     transfer_serial.cpp, thumbnail.cpp, decode_download.cpp, delete_picture.cpp) ---
    // Names: the operations that pick the transport take a picture's catalogue name
    // (picture_names.h) and ask the camera for the bytes behind it; the transport forms
    // take the camera's eight name bytes as they are. A progress window shows the
    // catalogue name.
    // Over the open link: USB, or serial selection then read; nothing without a link.
    // Empty when the download failed.
    Download ReadPicture(std::string_view name, std::uint32_t size, Progress* progress);
    Download ReadCameraFile(const FileName8& file, std::uint32_t size, Progress* progress);
    // A size above PICTURE_SIZE_MAX, or a file whose blocks keep arriving short or
    // failing, is no download and marks the download broken (below).
    Download ReadPictureUsb(std::string_view name, std::uint32_t size, Progress* progress);
    bool SelectPictureSerial(std::string_view name);
    // Reads the file selected just before.
    Download ReadPictureSerial(std::string_view name, std::uint32_t size, Progress* progress);
    // True when the last download reached the camera but could not bring the file
    // whole: the picture is damaged on the card (or its size cannot be right). Its
    // callers report it as such; other failures (no camera, a lock, the serial
    // "Download Error!") are not marked.
    bool lastDownloadBroken() const { return lastDownloadBroken_; }
    // True once after a download could not get memory (its message was shown): the
    // window then runs its Exit command, after the core has returned to it.
    bool TakeExitRequest();

    // Fetches and decodes one listed picture's thumbnail into the catalogue. True when
    // a thumbnail arrived but did not decode.
    bool FetchThumbnail(const PictureNode& node);
    // A fetched thumbnail file decoded into a new catalogue entry for `node`; true when
    // it decoded and was added.
    bool AddThumbnail(PictureBytes download, const PictureNode& node);
    // A fetched full picture (its first min(pictureSize, download.size()) bytes) decoded
    // to be handed out, straight into a block of `memory`; the cursor entry gets the
    // picture's real header. Tells the user when memory cannot be had.
    std::optional<BitmapBlock> DecodePicture(PictureBytes download, std::uint32_t pictureSize,
                                             BlockMemory& memory);
    // A JPEG file decoded to be handed out, in a block of `memory`; the cursor entry
    // gets its header.
    std::optional<BitmapBlock> DecodeFolderPicture(const std::string& path, BlockMemory& memory);
    // A JPEG file decoded into a new catalogue entry named by its path, sizes 0. Tells
    // the user when the file is no JPEG it can read.
    bool AddFolderPicture(const std::string& path);
    // What the entry points above share: downloaded bytes (or, with readSize 0, the JPEG
    // file at path `name`) into a bitmap: a new catalogue entry, or `out`.
    bool DecodeDownload(const std::uint8_t* data, std::uint32_t pictureSize, std::uint32_t readSize,
                        const std::string& name, bool toCatalogue, DibImage* out);

    // Over the open link, by catalogue name; false without a link or when the camera
    // refused.
    bool DeletePicture(std::string_view name);
    bool DeletePictureUsb(std::string_view name);
    // Selects the named picture and deletes it. A card error is shown and is a refusal.
    bool DeletePictureSerial(std::string_view name);
    // The same for the catalogue's cursor entry.
    bool DeletePictureSerial();

    // --- state ---
    LinkMode mode() const { return mode_; }
    bool hasStillImage() const { return stillImage_ != nullptr; }
    bool hasDevice() const { return device_ != nullptr; }
    bool portOpen() const { return port_ != nullptr; }
    // The last port tried, "COM1" or "COM2".
    const std::string& portName() const { return portName_; }

  private:
    // Status byte of a serial reply that was not REPLY_DATA: shows its message.
    // True when it was one of the card errors.
    bool ShowStatusMessage(std::uint8_t status, bool unknownToo);
    // One USB block into `block` at `offset`, its rest asked for again while it
    // arrives short; false when it does not arrive whole.
    bool FetchUsbBlock(StillImageDevice& device, const FileName8& file,
                       std::span<std::uint8_t> block, std::uint32_t offset, std::uint32_t length);
    // A zero-filled block of `size` bytes, or false when the memory is not to be had.
    bool AllocateDownload(std::vector<std::uint8_t>& block, std::uint64_t size) const;
    void ShowNoMemory();

    CameraEnvironment env_;
    LinkMode mode_ = LinkMode::None;
    std::unique_ptr<StillImage> stillImage_;
    // Shared with an open transaction bracket, so the bracket can always close.
    std::shared_ptr<StillImageDevice> device_;
    // Shared with a running serial exchange, as the device is with a USB bracket.
    std::shared_ptr<SerialPort> port_;
    std::string portName_;
    bool exitRequested_ = false;
    bool lastDownloadBroken_ = false;
};

}  // namespace vx
