/*
 * Runs the source's side of the TWAIN state machine, from 3 (closed) to 7 (transferring), routing
 * each application call by group and data type to one handler and driving the picker through the
 * host. A set of pictures arrives through FromPicker, which moves to ready and tells the
 * application. Native or memory transfers then take pictures one at a time, and each MSG_ENDXFER
 * steps the picker on; when nothing is pending, the session returns to enabled and asks to be
 * closed. A host call into the picker may let the application close the source meanwhile, so
 * handlers recheck state_ after such calls. Failures record a condition that the next DAT_STATUS
 * get returns and clears.
 */
#include "datasource/source_session.h"

#include <algorithm>
#include <vector>

#include "datasource/identity.h"

namespace twain {
namespace {

// The state numbers as TWAIN counts them; handlers test them both singly and as ranges, so their
// order matters.
constexpr int kClosed = 3;
constexpr int kOpen = 4;
constexpr int kEnabled = 5;
constexpr int kReady = 6;
constexpr int kTransferring = 7;

// About 64 KiB per strip: the nominal 1792-pixel width gives 5376-byte rows and 12 preferred rows.
constexpr std::uint32_t kPreferredStrip = 64 * 1024;

bool IsGetMessage(TW_UINT16 msg) {
    return msg == MSG_GET || msg == MSG_GETCURRENT || msg == MSG_GETDEFAULT;
}

// Only these answers depend on the current picture, so only they may make the session ask the
// picker for a header.
bool NeedsPicture(TW_UINT16 cap) {
    return cap == ICAP_XRESOLUTION || cap == ICAP_YRESOLUTION || cap == ICAP_PHYSICALWIDTH ||
           cap == ICAP_PHYSICALHEIGHT;
}

}  // namespace

// Every failing path goes through here so that DAT_STATUS can report why.
TW_UINT16 SourceSession::Fail(TW_UINT16 condition) {
    condition_ = condition;
    return TWRC_FAILURE;
}

TW_UINT16 SourceSession::FromApplication(TW_IDENTITY* origin, TW_UINT32 group, TW_UINT16 dat,
                                         TW_UINT16 msg, TW_MEMREF data) {
    if (group == DG_CONTROL) {
        switch (dat) {
            case DAT_IDENTITY:
                return Identity(origin, msg, static_cast<TW_IDENTITY*>(data));
            case DAT_STATUS:
                return Status(msg, static_cast<TW_STATUS*>(data));
            case DAT_CAPABILITY:
                return Capability(msg, static_cast<TW_CAPABILITY*>(data));
            case DAT_USERINTERFACE:
                return UserInterface(msg, static_cast<TW_USERINTERFACE*>(data));
            case DAT_EVENT:
                return ProcessEvent(msg, static_cast<TW_EVENT*>(data));
            case DAT_PENDINGXFERS:
                return PendingTransfers(msg, static_cast<TW_PENDINGXFERS*>(data));
            case DAT_SETUPMEMXFER:
                return SetupMemoryTransfer(msg, static_cast<TW_SETUPMEMXFER*>(data));
            case DAT_XFERGROUP:
                return TransferGroup(msg, static_cast<TW_UINT32*>(data));
            default:
                return Fail(TWCC_BADPROTOCOL);
        }
    }
    if (group == DG_IMAGE) {
        switch (dat) {
            case DAT_IMAGEINFO:
                return ImageInfo(msg, static_cast<TW_IMAGEINFO*>(data));
            case DAT_IMAGELAYOUT:
                return ImageLayout(msg, static_cast<TW_IMAGELAYOUT*>(data));
            case DAT_IMAGENATIVEXFER:
                return NativeTransfer(msg, static_cast<TW_HANDLE*>(data));
            case DAT_IMAGEMEMXFER:
                return MemoryTransfer(msg, static_cast<TW_IMAGEMEMXFER*>(data));
            default:
                return Fail(TWCC_BADPROTOCOL);
        }
    }
    return Fail(TWCC_BADPROTOCOL);
}

TW_UINT16 SourceSession::Identity(TW_IDENTITY* origin, TW_UINT16 msg, TW_IDENTITY* identity) {
    if (identity == nullptr || (msg != MSG_GET && msg != MSG_OPENDS && msg != MSG_CLOSEDS))
        return Fail(TWCC_BADPROTOCOL);
    if (msg == MSG_GET) {
        // Asked repeatedly while the manager looks for sources, with an origin it does
        // not fill: the same answer each time, keeping the manager's number.
        const TW_UINT32 id = identity->Id;
        *identity = ProductIdentity();
        identity->Id = id;
        return TWRC_SUCCESS;
    }
    // Opening starts from fresh capabilities and a cleared condition. The identity the manager
    // gave the source and the application's identity are kept for TellApplication.
    if (msg == MSG_OPENDS) {
        if (state_ != kClosed)
            return Fail(TWCC_SEQERROR);
        self_ = *identity;
        application_ = origin != nullptr ? *origin : TW_IDENTITY{};
        capabilities_ = Capabilities{};
        condition_ = TWCC_SUCCESS;
        state_ = kOpen;
        return TWRC_SUCCESS;
    }
    // MSG_CLOSEDS is accepted from any open state, and closes the picker if it was up.
    if (state_ == kClosed)
        return Fail(TWCC_SEQERROR);
    CloseEverything();
    state_ = kClosed;
    return TWRC_SUCCESS;
}

TW_UINT16 SourceSession::Status(TW_UINT16 msg, TW_STATUS* status) {
    if (msg != MSG_GET || status == nullptr)
        return Fail(TWCC_BADPROTOCOL);
    *status = TW_STATUS{condition_, 0};
    // The condition is reported once and then reset, so a second get reads TWCC_SUCCESS.
    condition_ = TWCC_SUCCESS;
    return TWRC_SUCCESS;
}

TW_UINT16 SourceSession::Capability(TW_UINT16 msg, TW_CAPABILITY* capability) {
    const bool query = IsGetMessage(msg) || msg == MSG_QUERYSUPPORT;
    if (capability == nullptr || (!query && msg != MSG_SET && msg != MSG_RESET))
        return Fail(TWCC_BADPROTOCOL);
    // Negotiation happens before the source is enabled; reading goes on until closing.
    if (query ? !In(kOpen, kTransferring) : state_ != kOpen)
        return Fail(TWCC_SEQERROR);
    // Fetched before either branch; fetching may call into the picker, hence the state check right
    // after.
    const PictureGeometry picture = Geometry(NeedsPicture(capability->Cap));
    if (state_ == kClosed)  // closed by the application while the picker was asked
        return Fail(TWCC_SEQERROR);

    if (msg == MSG_SET) {
        // The request is copied so the application's block is unlocked before Set reads it; a null
        // container or a failed lock leaves the request empty.
        std::vector<std::uint8_t> request;
        if (capability->hContainer != nullptr) {
            const std::span<std::uint8_t> bytes = host_.LockBlock(capability->hContainer);
            request.assign(bytes.begin(), bytes.end());
            // Unlocked only when the lock gave bytes, so that locks and unlocks stay paired.
            if (!bytes.empty())
                host_.UnlockBlock(capability->hContainer);
        }
        const CapabilityAnswer answer =
            capabilities_.Set(capability->Cap, capability->ConType, request, picture);
        return answer.rc == TWRC_FAILURE ? Fail(answer.condition) : answer.rc;
    }
    const CapabilityAnswer answer = capabilities_.Query(capability->Cap, msg, picture);
    if (answer.rc == TWRC_FAILURE)
        return Fail(answer.condition);
    // The answer's bytes are copied into a new global block handed to the application.
    const TW_HANDLE block = host_.NewBlock(answer.container);
    if (block == nullptr)
        return Fail(TWCC_LOWMEMORY);
    capability->ConType = answer.conType;
    capability->hContainer = block;  // the application frees it
    return answer.rc;
}

TW_UINT16 SourceSession::UserInterface(TW_UINT16 msg, TW_USERINTERFACE* ui) {
    if (ui == nullptr || (msg != MSG_ENABLEDS && msg != MSG_DISABLEDS))
        return Fail(TWCC_BADPROTOCOL);
    if (msg == MSG_ENABLEDS) {
        if (state_ != kOpen)
            return Fail(TWCC_SEQERROR);
        return Enable(*ui);
    }
    if (state_ != kEnabled)
        return Fail(TWCC_SEQERROR);
    state_ = kOpen;
    host_.ClosePicker();
    return TWRC_SUCCESS;
}

TW_UINT16 SourceSession::Enable(const TW_USERINTERFACE& ui) {
    // Enabled before the picker opens: it lists the camera inside UI_CONNECT and may
    // ask to be closed meanwhile.
    state_ = kEnabled;
    toTransfer_ = ended_ = 0;
    closeRequested_ = false;
    const bool opened = host_.OpenPicker(ui.hParent);
    if (state_ != kEnabled) {  // the application closed or disabled the source meanwhile
        host_.ClosePicker();
        return Fail(TWCC_SEQERROR);
    }
    // A picker that failed to open leaves the source open in state 4.
    if (!opened) {
        state_ = kOpen;
        return Fail(TWCC_OPERATIONERROR);
    }
    return TWRC_SUCCESS;
}

TW_UINT16 SourceSession::ProcessEvent(TW_UINT16 msg, TW_EVENT* event) {
    if (event == nullptr || msg != MSG_PROCESSEVENT)
        return Fail(TWCC_BADPROTOCOL);
    if (!In(kEnabled, kTransferring))
        return Fail(TWCC_SEQERROR);
    event->TWMessage = MSG_NULL;  // what there is to tell comes through the manager
    return host_.HandlePickerMessage(event->pEvent) ? TWRC_DSEVENT : TWRC_NOTDSEVENT;
}

TW_UINT16 SourceSession::PendingTransfers(TW_UINT16 msg, TW_PENDINGXFERS* pending) {
    if (pending == nullptr || (msg != MSG_GET && msg != MSG_ENDXFER && msg != MSG_RESET))
        return Fail(TWCC_BADPROTOCOL);
    if (msg == MSG_GET) {
        if (!In(kOpen, kTransferring))
            return Fail(TWCC_SEQERROR);
        *pending = TW_PENDINGXFERS{static_cast<TW_UINT16>(this->pending()), 0};
        return TWRC_SUCCESS;
    }
    if (msg == MSG_RESET) {
        if (state_ != kReady)
            return Fail(TWCC_SEQERROR);
        // ended_ catches up with toTransfer_, so nothing is left to send before FinishTransfers
        // returns the session to enabled.
        ended_ = toTransfer_;
        *pending = TW_PENDINGXFERS{0, 0};
        FinishTransfers();
        return TWRC_SUCCESS;
    }
    if (!In(kReady, kTransferring))
        return Fail(TWCC_SEQERROR);
    // The picture just ended is released before the picker moves on.
    ReleasePicture();
    ++ended_;
    // The picker steps on after every picture, the last one included; when it has no
    // further selected picture, none is left to send whatever was announced.
    const bool another = host_.PickerToNextSelected();
    // The picker call may let the application close the source.
    if (state_ == kClosed)
        return Fail(TWCC_SEQERROR);
    if (!another)
        ended_ = toTransfer_;
    *pending = TW_PENDINGXFERS{static_cast<TW_UINT16>(this->pending()), 0};
    // At zero pending, the session goes back to enabled and asks to close; otherwise it is ready
    // for the next picture.
    if (this->pending() == 0)
        FinishTransfers();
    else
        state_ = kReady;
    return TWRC_SUCCESS;
}

// Clears the counts, returns the picker to its first picture, and then asks to close; RequestClose
// only sends while enabled, so the state must be set first.
void SourceSession::FinishTransfers() {
    toTransfer_ = ended_ = 0;
    ReleasePicture();
    state_ = kEnabled;
    host_.PickerToFirst();
    RequestClose();
}

// closeRequested_ limits the request to one per enable. Outside state 5 nothing is sent, which is
// why a close from the picker during a transfer waits for FinishTransfers.
void SourceSession::RequestClose() {
    if (closeRequested_ || state_ != kEnabled)
        return;
    closeRequested_ = true;
    host_.TellApplication(self_, application_, MSG_CLOSEDSREQ);
}

// Frees a memory-transfer picture still held and forgets the cached header, so the next picture's
// header is fetched anew; a native block is not held here because the application owns it.
void SourceSession::ReleasePicture() {
    if (memoryBlock_ != nullptr)
        host_.FreeBlock(memoryBlock_);
    memoryBlock_ = nullptr;
    rows_.reset();
    nextRow_ = 0;
    header_.reset();
    pictureTaken_ = false;
}

void SourceSession::CloseEverything() {
    ReleasePicture();
    toTransfer_ = ended_ = 0;
    // The picker is open only in states 5 to 7.
    const bool pickerOpen = state_ >= kEnabled;
    // Set before ClosePicker runs, so handlers that recheck the state after a picker call see the
    // close.
    state_ = kClosed;
    if (pickerOpen)
        host_.ClosePicker();
}

TW_UINT16 SourceSession::SetupMemoryTransfer(TW_UINT16 msg, TW_SETUPMEMXFER* setup) {
    if (setup == nullptr || msg != MSG_GET)
        return Fail(TWCC_BADPROTOCOL);
    if (!In(kOpen, kReady))
        return Fail(TWCC_SEQERROR);
    const PictureGeometry picture = Geometry(true);
    if (state_ == kClosed)
        return Fail(TWCC_SEQERROR);
    // Sizes come from the current picture, or the nominal one: 1792 * 3 = 5376 bytes per row as
    // the minimum, the whole picture as the maximum, and 12 rows (64512 bytes) preferred.
    const std::uint32_t row = static_cast<std::uint32_t>(picture.width) * 3;
    const std::uint32_t rows = static_cast<std::uint32_t>(picture.height);
    // The clamp keeps the preferred strip between one row and the whole picture, even when a row
    // is wider than the preferred strip.
    const std::uint32_t preferredRows = std::clamp<std::uint32_t>(kPreferredStrip / row, 1, rows);
    *setup = TW_SETUPMEMXFER{row, row * rows, row * preferredRows};
    return TWRC_SUCCESS;
}

TW_UINT16 SourceSession::TransferGroup(TW_UINT16 msg, TW_UINT32* group) {
    if (group == nullptr || msg != MSG_GET)
        return Fail(TWCC_BADPROTOCOL);
    if (!In(kOpen, kReady))
        return Fail(TWCC_SEQERROR);
    *group = DG_IMAGE;
    return TWRC_SUCCESS;
}

// The header is read from the picker once per picture and cached in header_ until ReleasePicture;
// a header without a positive width or a usable height is refused.
std::optional<vx::BitmapInfoHeader> SourceSession::CurrentHeader() {
    if (!In(kReady, kTransferring) || pending() == 0)
        return std::nullopt;
    if (!header_) {
        std::uint8_t bytes[vx::BitmapInfoHeader::kSize] = {};
        // Rechecks the state because the picker call may let the application close the source.
        if (!host_.PickerImageInfo(bytes) || !In(kReady, kTransferring))
            return std::nullopt;
        const vx::BitmapInfoHeader header = vx::BitmapInfoHeader::ReadFrom(bytes);
        if (header.biWidth <= 0 || header.biHeight == 0 || header.biHeight == INT32_MIN)
            return std::nullopt;
        header_ = header;
    }
    return header_;
}

PictureGeometry SourceSession::Geometry(bool fetch) {
    // Outside states 6 and 7, or when no header can be had, answers describe the nominal picture.
    if (!fetch || !In(kReady, kTransferring))
        return NominalPicture();
    const std::optional<vx::BitmapInfoHeader> header = CurrentHeader();
    if (!header)
        return NominalPicture();
    return PictureGeometry{header->biWidth,
                           header->biHeight < 0 ? -header->biHeight : header->biHeight,
                           header->biXPelsPerMeter, header->biYPelsPerMeter};
}

TW_UINT16 SourceSession::ImageInfo(TW_UINT16 msg, TW_IMAGEINFO* info) {
    if (info == nullptr || msg != MSG_GET)
        return Fail(TWCC_BADPROTOCOL);
    if (!In(kReady, kTransferring) || pending() == 0)
        return Fail(TWCC_SEQERROR);
    const std::optional<vx::BitmapInfoHeader> header = CurrentHeader();
    if (!header)
        return Fail(state_ == kClosed ? TWCC_SEQERROR : TWCC_OPERATIONERROR);
    *info = TW_IMAGEINFO{};
    info->XResolution = ToFix32(DotsPerInch(header->biXPelsPerMeter));
    info->YResolution = ToFix32(DotsPerInch(header->biYPelsPerMeter));
    info->ImageWidth = header->biWidth;
    info->ImageLength = header->biHeight < 0 ? -header->biHeight : header->biHeight;
    info->SamplesPerPixel = 3;
    for (int i = 0; i < 3; ++i)
        info->BitsPerSample[i] = 8;
    info->BitsPerPixel = 24;
    info->Planar = 0;
    info->PixelType = TWPT_RGB;
    info->Compression = TWCP_NONE;
    return TWRC_SUCCESS;
}

TW_UINT16 SourceSession::ImageLayout(TW_UINT16 msg, TW_IMAGELAYOUT* layout) {
    if (layout == nullptr || !IsGetMessage(msg))
        return Fail(TWCC_BADPROTOCOL);
    if (!In(kOpen, kReady))
        return Fail(TWCC_SEQERROR);
    // MSG_GETDEFAULT always describes the nominal picture, about 24.9 by 16.7 inches; the other
    // gets use the current picture when one is ready.
    const PictureGeometry picture = Geometry(msg != MSG_GETDEFAULT);
    if (state_ == kClosed)
        return Fail(TWCC_SEQERROR);
    // The whole picture, from its top left corner, in inches.
    *layout = TW_IMAGELAYOUT{};
    layout->Frame.Right = ToFix32(picture.width / DotsPerInch(picture.xPelsPerMeter));
    layout->Frame.Bottom = ToFix32(picture.height / DotsPerInch(picture.yPelsPerMeter));
    layout->DocumentNumber = 1;
    // The page number counts transfers ended so far, so the first picture is page 1.
    layout->PageNumber = ended_ + 1;
    layout->FrameNumber = 1;
    return TWRC_SUCCESS;
}

TW_UINT16 SourceSession::NativeTransfer(TW_UINT16 msg, TW_HANDLE* out) {
    if (out == nullptr || msg != MSG_GET)
        return Fail(TWCC_BADPROTOCOL);
    // Only one native get is allowed per picture: pictureTaken_ stays set until ReleasePicture,
    // which the next MSG_ENDXFER calls.
    if (state_ != kReady || pending() == 0 || pictureTaken_ ||
        capabilities_.mechanism() != TWSX_NATIVE)
        return Fail(TWCC_SEQERROR);
    // Marked before the picker call, so a reentrant get during that call fails.
    pictureTaken_ = true;
    const TW_HANDLE block = host_.PickerImage();
    if (state_ != kReady) {  // closed by the application while the picture came
        if (block != nullptr)
            host_.FreeBlock(block);
        return Fail(TWCC_SEQERROR);
    }
    if (block == nullptr)
        return Fail(TWCC_OPERATIONERROR);  // this transfer failed; the application ends it
    *out = block;                          // the application owns it from here
    state_ = kTransferring;
    return TWRC_XFERDONE;
}

TW_UINT16 SourceSession::MemoryTransfer(TW_UINT16 msg, TW_IMAGEMEMXFER* strip) {
    if (strip == nullptr || msg != MSG_GET)
        return Fail(TWCC_BADPROTOCOL);
    // A picture's first strip is allowed once in state 6. Later strips need state 7 with the
    // picture's block still held; the block is freed after the last strip.
    const bool first = state_ == kReady && pending() != 0 && !pictureTaken_;
    const bool next = state_ == kTransferring && memoryBlock_ != nullptr;
    if (!(first || next) || capabilities_.mechanism() != TWSX_MEMORY)
        return Fail(TWCC_SEQERROR);
    TW_MEMORY& memory = strip->Memory;
    if (memory.TheMem == nullptr || memory.Length == 0)
        return Fail(TWCC_BADVALUE);

    if (first) {
        pictureTaken_ = true;
        const TW_HANDLE block = host_.PickerImage();
        if (state_ != kReady) {
            if (block != nullptr)
                host_.FreeBlock(block);
            return Fail(TWCC_SEQERROR);
        }
        if (block == nullptr)
            return Fail(TWCC_OPERATIONERROR);
        const std::span<std::uint8_t> bytes = host_.LockBlock(block);
        // The block is locked only while it is checked; each later strip locks it again for its
        // copy.
        rows_ = PictureRows::Of(bytes);
        if (!bytes.empty())
            host_.UnlockBlock(block);
        if (!rows_) {
            host_.FreeBlock(block);
            return Fail(TWCC_OPERATIONERROR);
        }
        memoryBlock_ = block;
        nextRow_ = 0;
        state_ = kTransferring;
    }

    // The application's buffer: a pointer, or a handle to lock for the copy.
    const bool isHandle = (memory.Flags & TWMF_HANDLE) != 0;
    std::span<std::uint8_t> buffer =
        isHandle
            ? host_.LockBlock(memory.TheMem)
            : std::span<std::uint8_t>(static_cast<std::uint8_t*>(memory.TheMem), memory.Length);
    // A handle's block may be larger than the stated length; only Length bytes are written.
    if (buffer.size() > memory.Length)
        buffer = buffer.first(memory.Length);
    if (buffer.size() < rows_->bytesPerRow()) {
        if (isHandle && !buffer.empty())
            host_.UnlockBlock(memory.TheMem);
        return Fail(TWCC_BADVALUE);  // not even one row fits
    }
    const std::span<std::uint8_t> picture = host_.LockBlock(memoryBlock_);
    const std::uint32_t rows = rows_->CopyTopDown(picture, nextRow_, buffer);
    if (!picture.empty())
        host_.UnlockBlock(memoryBlock_);
    if (isHandle)
        host_.UnlockBlock(memory.TheMem);
    // Zero rows means the held block no longer holds every row, or no rows are left.
    if (rows == 0)
        return Fail(TWCC_OPERATIONERROR);

    strip->Compression = TWCP_NONE;
    strip->BytesPerRow = rows_->bytesPerRow();
    strip->Columns = rows_->width();
    strip->Rows = rows;
    strip->XOffset = 0;
    // The first row of this strip, counted from the top: 5376-byte rows into a 64512-byte buffer
    // give strips at rows 0, 12, 24 and so on.
    strip->YOffset = nextRow_;
    strip->BytesWritten = rows * rows_->bytesPerRow();
    nextRow_ += rows;
    if (nextRow_ < rows_->height())
        return TWRC_SUCCESS;
    // Leaving memoryBlock_ null makes a further get fail until MSG_ENDXFER.
    host_.FreeBlock(memoryBlock_);  // the whole picture went out
    memoryBlock_ = nullptr;
    return TWRC_XFERDONE;
}

// Calls from the picker: either a set of selected pictures is ready, or the user asked to close.
TW_UINT16 SourceSession::FromPicker(TW_UINT16 msg, std::uintptr_t data) {
    if (msg == MSG_PICKER_READY) {
        if (state_ != kEnabled || data == 0)
            return TWRC_FAILURE;
        // The count of pending transfers the application sees has 16 bits.
        unsigned count = data > 0xFFFE ? 0xFFFE : static_cast<unsigned>(data);
        // A ready message for 70000 pictures offers 65534; a transfer count of 5 then cuts that to
        // 5.
        if (capabilities_.transferCount() > 0)
            count = std::min<unsigned>(count, static_cast<unsigned>(capabilities_.transferCount()));
        toTransfer_ = count;
        ended_ = 0;
        // Any picture left from before is released, so the first header is fetched anew.
        ReleasePicture();
        state_ = kReady;
        host_.TellApplication(self_, application_, MSG_XFERREADY);
        return TWRC_SUCCESS;
    }
    if (msg == MSG_PICKER_CLOSE) {
        // During a transfer the request waits for the last one to end, which asks for
        // the close itself.
        if (!In(kEnabled, kTransferring))
            return TWRC_FAILURE;
        RequestClose();
        return TWRC_SUCCESS;
    }
    return TWRC_FAILURE;
}

}  // namespace twain
