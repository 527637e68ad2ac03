#pragma once
// What the camera's data source needs from the platform: the picker library beside it,
// the source manager (to tell the application something), the application's window
// messages and global memory. The Win32 shell implements it (ds_entry.cpp); the unit
// tests implement it in memory.

#include <cstdint>
#include <span>

#include "datasource/twain_defs.h"

namespace twain {

class SourceHost {
  public:
    virtual ~SourceHost() = default;

    // Loads the picker library beside the source and opens the picker window owned by
    // `owner` (UI_CONNECT). False, with nothing left loaded, when either fails.
    virtual bool OpenPicker(TW_HANDLE owner) = 0;
    // Closes the picker window (UI_DISCONNECT) and releases the library.
    virtual void ClosePicker() = 0;
    // UI_GETIMAGEINFO: copies the 40-byte header of the current picture into `header`;
    // false when the picker has none.
    virtual bool PickerImageInfo(std::uint8_t (&header)[40]) = 0;
    // UI_GETIMAGE: the current picture as a packed bitmap in a global memory block
    // that the caller owns, or null.
    virtual TW_HANDLE PickerImage() = 0;
    virtual bool PickerToNextSelected() = 0;  // UI_ToNextSelectedImage
    virtual bool PickerToFirst() = 0;         // UI_ToFirstImage

    // Whether a message of the application's loop belongs to the picker window (and
    // was handled as a dialog message).
    virtual bool HandlePickerMessage(TW_MEMREF message) = 0;
    // Sends MSG_XFERREADY or MSG_CLOSEDSREQ to the application through the manager,
    // from the source as the manager numbered it at MSG_OPENDS.
    virtual void TellApplication(TW_IDENTITY& self, TW_IDENTITY& application, TW_UINT16 msg) = 0;

    // Global memory: a new block holding these bytes (null when none can be had), a
    // block's bytes while it is locked (empty when it cannot be), and its release.
    virtual TW_HANDLE NewBlock(std::span<const std::uint8_t> bytes) = 0;
    virtual std::span<std::uint8_t> LockBlock(TW_HANDLE block) = 0;
    virtual void UnlockBlock(TW_HANDLE block) = 0;
    virtual void FreeBlock(TW_HANDLE block) = 0;
};

}  // namespace twain
