// A TWAIN data source that puts the picker library in front of the application: the
// manager loads it (installed as the one source the manager looks for), the
// application enables it, and it opens the picker window; when the picker reports
// pictures ready it tells the application, and hands each picture over as a native
// transfer, pulled from the picker's exports.
//
// Environment (inherited from the application):
//   VX_TWAIN_PICKER  the picker library's path (else the registry, see picker_library.h)
//   VX_TWAIN_LOG     call log (see call_log.h)

#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "standins/twain/twain_defs.h"
#include "standins/twain/stand_in_identity.h"
#include "standins/twain/twain_names.h"
#include "standins/twain_source/call_log.h"
#include "standins/twain_source/picker_library.h"

using namespace twain;
using twainsource::LoggedCall;

namespace {

HMODULE g_self = nullptr;

struct Source {
    TW_IDENTITY self{};  // as the manager numbered it at MSG_OPENDS
    TW_IDENTITY app{};
    bool open = false;
    bool enabled = false;
    twainsource::PickerLibrary picker;
    HWND pickerWindow = nullptr;
    unsigned announced = 0;    // pictures the picker reported ready
    unsigned ended = 0;        // transfers of those ended so far
    bool transferred = false;  // the current picture's block went to the application
    bool closeWanted = false;  // the picker asked to close while transfers were pending
    TW_UINT16 condition = TWCC_SUCCESS;

    unsigned pending() const { return announced - ended; }
};

Source g_source;

TW_IDENTITY OwnIdentity() {
    return twain::StandInIdentity("VX2917 Picker Source");
}

TW_UINT16 Fail(TW_UINT16 condition) {
    g_source.condition = condition;
    return TWRC_FAILURE;
}

// Tells the application something through the manager (it posts the message to the
// application's window, whose event loop then hands it back as a source event).
TW_UINT16 TellApplication(TW_UINT16 msg) {
    LoggedCall call("ds>dsm", "DAT_NULL", MsgName(msg), "0");
    const HMODULE manager = GetModuleHandleA("twain_32.dll");
    const auto entry = manager ? reinterpret_cast<DSMENTRYPROC>(
                                     reinterpret_cast<void*>(GetProcAddress(manager, "DSM_Entry")))
                               : nullptr;
    if (entry == nullptr) {
        call.SetResult("no-manager");
        return TWRC_FAILURE;
    }
    const TW_UINT16 rc = entry(&g_source.self, &g_source.app, DG_CONTROL, DAT_NULL, msg, nullptr);
    call.SetResult(ReturnCodeName(rc));
    return rc;
}

// The last pending transfer ended: the picker's grid goes back where the user was,
// and a close the picker asked for meanwhile goes to the application now.
void FinishTransfers() {
    g_source.picker.ToFirstImage();
    g_source.announced = 0;
    g_source.ended = 0;
    g_source.transferred = false;
    if (g_source.closeWanted) {
        g_source.closeWanted = false;
        TellApplication(MSG_CLOSEDSREQ);
    }
}

// The picker keeps the path it is given in 80 characters: a longer one is passed in
// its short form, or not at all (empty).
std::string OwnPath() {
    constexpr std::size_t kPickerPathLimit = 79;
    char path[MAX_PATH] = {};
    const DWORD n = GetModuleFileNameA(g_self, path, sizeof path);
    if (n == 0 || n >= sizeof path)
        return {};
    if (n <= kPickerPathLimit)
        return path;
    char shortPath[MAX_PATH] = {};
    const DWORD m = GetShortPathNameA(path, shortPath, sizeof shortPath);
    return m > 0 && m <= kPickerPathLimit ? std::string(shortPath, m) : std::string();
}

TW_UINT16 Enable(const TW_USERINTERFACE* ui) {
    if (!g_source.open || g_source.enabled)
        return Fail(TWCC_SEQERROR);
    const std::string ownPath = OwnPath();
    if (ownPath.empty())
        return Fail(TWCC_OPERATIONERROR);
    if (!g_source.picker.Load(twainsource::ConfiguredPickerPath()))
        return Fail(TWCC_OPERATIONERROR);
    g_source.enabled = true;
    g_source.announced = g_source.ended = 0;
    g_source.closeWanted = false;
    const HWND owner = ui ? static_cast<HWND>(ui->hParent) : nullptr;
    g_source.pickerWindow = g_source.picker.Connect(ownPath.c_str(), owner, 1);
    if (g_source.pickerWindow == nullptr) {
        g_source.enabled = false;
        g_source.picker.Unload();
        return Fail(TWCC_OPERATIONERROR);
    }
    return TWRC_SUCCESS;
}

TW_UINT16 Disable() {
    if (!g_source.enabled)
        return Fail(TWCC_SEQERROR);
    g_source.picker.Disconnect();
    g_source.picker.Unload();
    g_source.pickerWindow = nullptr;
    g_source.enabled = false;
    g_source.announced = g_source.ended = 0;
    g_source.closeWanted = false;
    return TWRC_SUCCESS;
}

// The picker window is modeless and its messages come through the application's loop:
// dialog keyboard handling (tab, arrows, Enter) happens here.
TW_UINT16 ProcessEvent(TW_EVENT* event) {
    if (event == nullptr)
        return Fail(TWCC_BADPROTOCOL);
    event->TWMessage = MSG_NULL;
    MSG* msg = static_cast<MSG*>(event->pEvent);
    if (msg != nullptr && g_source.pickerWindow != nullptr && IsWindow(g_source.pickerWindow) &&
        IsDialogMessageA(g_source.pickerWindow, msg))
        return TWRC_DSEVENT;
    return TWRC_NOTDSEVENT;
}

TW_FIX32 DotsPerInch(LONG pelsPerMeter) {
    // A header without a resolution is reported at the conventional 72 dots per inch.
    const double dpi = pelsPerMeter > 0 ? pelsPerMeter * 0.0254 : 72.0;
    const auto scaled = static_cast<std::int32_t>(dpi * 65536.0 + 0.5);
    return TW_FIX32{static_cast<TW_INT16>(scaled >> 16), static_cast<TW_UINT16>(scaled & 0xFFFF)};
}

TW_UINT16 ImageInfo(TW_IMAGEINFO* info, LoggedCall& call) {
    if (info == nullptr)
        return Fail(TWCC_BADPROTOCOL);
    if (g_source.pending() == 0)
        return Fail(TWCC_SEQERROR);
    const BITMAPINFOHEADER* header = g_source.picker.GetImageInfo();
    if (header == nullptr)
        return Fail(TWCC_OPERATIONERROR);
    *info = TW_IMAGEINFO{};
    info->XResolution = DotsPerInch(header->biXPelsPerMeter);
    info->YResolution = DotsPerInch(header->biYPelsPerMeter);
    info->ImageWidth = header->biWidth;
    info->ImageLength = header->biHeight < 0 ? -header->biHeight : header->biHeight;
    info->SamplesPerPixel = 3;
    for (int i = 0; i < 3; ++i)
        info->BitsPerSample[i] = 8;
    info->BitsPerPixel = 24;
    info->Planar = 0;
    info->PixelType = TWPT_RGB;
    info->Compression = TWCP_NONE;
    call.SetData(std::to_string(info->ImageWidth) + "x" + std::to_string(info->ImageLength));
    return TWRC_SUCCESS;
}

TW_UINT16 NativeTransfer(TW_HANDLE* out) {
    if (out == nullptr)
        return Fail(TWCC_BADPROTOCOL);
    if (g_source.pending() == 0 || g_source.transferred)
        return Fail(TWCC_SEQERROR);
    const HGLOBAL block = g_source.picker.GetImage();
    if (block == nullptr)
        return Fail(TWCC_OPERATIONERROR);
    *out = block;  // the application owns it from here
    g_source.transferred = true;
    return TWRC_XFERDONE;
}

TW_UINT16 EndTransfer(TW_PENDINGXFERS* pending, LoggedCall& call) {
    if (pending == nullptr)
        return Fail(TWCC_BADPROTOCOL);
    if (g_source.pending() == 0)
        return Fail(TWCC_SEQERROR);
    g_source.transferred = false;
    ++g_source.ended;
    // The picker steps on after every picture, the last one included; when it has no
    // further selected picture although more were announced, none is left to send.
    if (!g_source.picker.ToNextSelectedImage())
        g_source.ended = g_source.announced;
    pending->Count = static_cast<TW_UINT16>(g_source.pending());
    pending->EOJ = 0;
    call.SetData(std::to_string(pending->Count));
    if (pending->Count == 0)
        FinishTransfers();
    return TWRC_SUCCESS;
}

TW_UINT16 ResetTransfers(TW_PENDINGXFERS* pending) {
    if (pending == nullptr)
        return Fail(TWCC_BADPROTOCOL);
    if (g_source.pending() == 0)
        return Fail(TWCC_SEQERROR);
    pending->Count = 0;
    pending->EOJ = 0;
    FinishTransfers();
    return TWRC_SUCCESS;
}

TW_UINT16 Identity(TW_IDENTITY* origin, TW_UINT16 msg, TW_IDENTITY* identity) {
    if (identity == nullptr)
        return Fail(TWCC_BADPROTOCOL);
    switch (msg) {
        case MSG_GET: {
            // Asked repeatedly while the manager looks for sources, with an origin it
            // does not fill: answer the same each time and keep the manager's number.
            const TW_UINT32 id = identity->Id;
            *identity = OwnIdentity();
            identity->Id = id;
            return TWRC_SUCCESS;
        }
        case MSG_OPENDS:
            if (g_source.open)
                return Fail(TWCC_SEQERROR);
            g_source.self = *identity;
            if (origin != nullptr)
                g_source.app = *origin;
            g_source.open = true;
            g_source.condition = TWCC_SUCCESS;
            return TWRC_SUCCESS;
        case MSG_CLOSEDS:
            if (!g_source.open)
                return Fail(TWCC_SEQERROR);
            if (g_source.enabled)
                Disable();
            g_source.open = false;
            return TWRC_SUCCESS;
        default:
            return Fail(TWCC_BADPROTOCOL);
    }
}

TW_UINT16 FromApplication(TW_IDENTITY* origin, TW_UINT32 group, TW_UINT16 dat, TW_UINT16 msg,
                          TW_MEMREF data, LoggedCall& call) {
    if (group == DG_CONTROL) {
        switch (dat) {
            case DAT_IDENTITY:
                return Identity(origin, msg, static_cast<TW_IDENTITY*>(data));
            case DAT_USERINTERFACE:
                if (msg == MSG_ENABLEDS)
                    return Enable(static_cast<TW_USERINTERFACE*>(data));
                if (msg == MSG_DISABLEDS)
                    return Disable();
                return Fail(TWCC_BADPROTOCOL);
            case DAT_CAPABILITY: {
                // No capability is negotiable: the picker decides what is transferred.
                const auto* capability = static_cast<TW_CAPABILITY*>(data);
                if (capability != nullptr)
                    call.SetData(twainsource::Hex(capability->Cap));
                return Fail(TWCC_CAPUNSUPPORTED);
            }
            case DAT_PENDINGXFERS: {
                auto* pending = static_cast<TW_PENDINGXFERS*>(data);
                if (msg == MSG_ENDXFER)
                    return EndTransfer(pending, call);
                if (msg == MSG_RESET)
                    return ResetTransfers(pending);
                if (msg == MSG_GET && pending != nullptr) {
                    pending->Count = static_cast<TW_UINT16>(g_source.pending());
                    pending->EOJ = 0;
                    return TWRC_SUCCESS;
                }
                return Fail(TWCC_BADPROTOCOL);
            }
            case DAT_STATUS: {
                auto* status = static_cast<TW_STATUS*>(data);
                if (msg != MSG_GET || status == nullptr)
                    return Fail(TWCC_BADPROTOCOL);
                *status = TW_STATUS{g_source.condition, 0};
                call.SetData(std::to_string(g_source.condition));
                g_source.condition = TWCC_SUCCESS;
                return TWRC_SUCCESS;
            }
            default:
                return Fail(TWCC_BADPROTOCOL);
        }
    }
    if (group == DG_IMAGE && msg == MSG_GET) {
        if (dat == DAT_IMAGEINFO)
            return ImageInfo(static_cast<TW_IMAGEINFO*>(data), call);
        if (dat == DAT_IMAGENATIVEXFER)
            return NativeTransfer(static_cast<TW_HANDLE*>(data));
    }
    return Fail(TWCC_BADPROTOCOL);
}

// The picker's notifications. It calls from inside its own handlers and exports, so
// nothing here unloads it; the application is told through posted messages.
TW_UINT16 FromPicker(TW_UINT16 msg, std::uintptr_t data) {
    if (!g_source.enabled)
        return TWRC_FAILURE;
    if (msg == MSG_PICKER_READY) {
        if (data == 0 || g_source.pending() != 0)
            return TWRC_FAILURE;
        // The count of pending transfers the application sees has 16 bits.
        g_source.announced = static_cast<unsigned>(data > 0xFFFF ? 0xFFFF : data);
        g_source.ended = 0;
        g_source.transferred = false;
        g_source.closeWanted = false;
        TellApplication(MSG_XFERREADY);
        return TWRC_SUCCESS;
    }
    if (msg == MSG_PICKER_CLOSE) {
        // A close request is for a source with no transfers pending: during a transfer
        // it waits for the last one to end.
        if (g_source.pending() != 0)
            g_source.closeWanted = true;
        else
            TellApplication(MSG_CLOSEDSREQ);
        return TWRC_SUCCESS;
    }
    return TWRC_FAILURE;
}

}  // namespace

extern "C" TW_UINT16 TW_CALL DS_Entry(TW_IDENTITY* origin, TW_UINT32 group, TW_UINT16 dat,
                                      TW_UINT16 msg, TW_MEMREF data) {
    if (group == DG_PICKER) {
        const auto value = reinterpret_cast<std::uintptr_t>(data);
        LoggedCall call("picker>ds", "DG_PICKER", MsgName(msg), std::to_string(value));
        const TW_UINT16 rc = FromPicker(msg, value);
        call.SetResult(ReturnCodeName(rc));
        return rc;
    }
    if (group == DG_CONTROL && dat == DAT_EVENT && msg == MSG_PROCESSEVENT)
        return ProcessEvent(static_cast<TW_EVENT*>(data));  // once per window message: not logged
    LoggedCall call("app>ds", DatName(dat), MsgName(msg), "-");
    const TW_UINT16 rc = FromApplication(origin, group, dat, msg, data, call);
    call.SetResult(ReturnCodeName(rc));
    return rc;
}

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH)
        g_self = instance;
    return TRUE;
}
