#pragma once
// The camera's data source: the TWAIN states 3 to 7 and every triplet it answers, with
// the picker library as its user interface. Portable; the platform is behind
// SourceHost.
//
// States: 3 closed, 4 open (capabilities negotiated), 5 enabled (the picker window is
// open; it is opened whatever ShowUI says, as a source that cannot hide its user
// interface may), 6 transfers ready (the picker announced pictures), 7 transferring.
// A triplet outside its states answers TWRC_FAILURE with TWCC_SEQERROR; a triplet the
// source does not know, TWCC_BADPROTOCOL. MSG_CLOSEDS is accepted in every open state
// and releases whatever the source holds: picker window, library, picture.
//
// When the last pending transfer has ended (or the application reset them) the grid
// goes back with UI_ToFirstImage and the source asks the application to close it: the
// picker keeps its controls disabled after ACQUIRE, so nothing but closing can follow.
//
// Every picker call runs modal loops that dispatch the application's messages, so the
// application may call in again meanwhile (even close the source); each such call looks
// at the state again afterwards.

#include <cstdint>
#include <optional>

#include "datasource/capabilities.h"
#include "datasource/picture_rows.h"
#include "datasource/source_host.h"
#include "datasource/twain_defs.h"
#include "dib/bitmap_info_header.h"

namespace twain {

class SourceSession {
  public:
    explicit SourceSession(SourceHost& host) : host_(host) {}

    TW_UINT16 FromApplication(TW_IDENTITY* origin, TW_UINT32 group, TW_UINT16 dat, TW_UINT16 msg,
                              TW_MEMREF data);
    // The picker's notifications (DG_PICKER): MSG_PICKER_READY with the number of
    // pictures, MSG_PICKER_CLOSE.
    TW_UINT16 FromPicker(TW_UINT16 msg, std::uintptr_t data);

    int state() const { return state_; }
    // Transfers still pending in this acquisition.
    unsigned pending() const { return toTransfer_ - ended_; }

  private:
    TW_UINT16 Fail(TW_UINT16 condition);
    bool In(int first, int last) const { return state_ >= first && state_ <= last; }

    TW_UINT16 Identity(TW_IDENTITY* origin, TW_UINT16 msg, TW_IDENTITY* identity);
    TW_UINT16 Status(TW_UINT16 msg, TW_STATUS* status);
    TW_UINT16 Capability(TW_UINT16 msg, TW_CAPABILITY* capability);
    TW_UINT16 UserInterface(TW_UINT16 msg, TW_USERINTERFACE* ui);
    TW_UINT16 ProcessEvent(TW_UINT16 msg, TW_EVENT* event);
    TW_UINT16 PendingTransfers(TW_UINT16 msg, TW_PENDINGXFERS* pending);
    TW_UINT16 SetupMemoryTransfer(TW_UINT16 msg, TW_SETUPMEMXFER* setup);
    TW_UINT16 TransferGroup(TW_UINT16 msg, TW_UINT32* group);
    TW_UINT16 ImageInfo(TW_UINT16 msg, TW_IMAGEINFO* info);
    TW_UINT16 ImageLayout(TW_UINT16 msg, TW_IMAGELAYOUT* layout);
    TW_UINT16 NativeTransfer(TW_UINT16 msg, TW_HANDLE* out);
    TW_UINT16 MemoryTransfer(TW_UINT16 msg, TW_IMAGEMEMXFER* strip);

    TW_UINT16 Enable(const TW_USERINTERFACE& ui);
    void CloseEverything();
    void ReleasePicture();
    void FinishTransfers();
    void RequestClose();
    // The current picture's header, asked of the picker once per picture.
    std::optional<vx::BitmapInfoHeader> CurrentHeader();
    // The picture the answers describe: the current one in states 6 and 7, else the
    // camera's full-size picture.
    PictureGeometry Geometry(bool fetch);

    SourceHost& host_;
    int state_ = 3;
    TW_UINT16 condition_ = TWCC_SUCCESS;
    TW_IDENTITY self_{};
    TW_IDENTITY application_{};
    Capabilities capabilities_;

    unsigned toTransfer_ = 0;  // pictures of this acquisition the application gets
    unsigned ended_ = 0;       // transfers ended so far
    bool closeRequested_ = false;
    bool pictureTaken_ = false;  // UI_GETIMAGE was asked for the current picture
    std::optional<vx::BitmapInfoHeader> header_;

    // A buffered memory transfer in progress: the picture's block and the next row.
    TW_HANDLE memoryBlock_ = nullptr;
    std::optional<PictureRows> rows_;
    std::uint32_t nextRow_ = 0;
};

}  // namespace twain
