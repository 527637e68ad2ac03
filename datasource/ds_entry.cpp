// The camera's TWAIN data source module (VX2917.ds): the Win32 shell around the
// portable session. The source manager loads it into the application's process and
// calls DS_Entry; the session answers, and reaches the picker library (Quellam.dll, in
// the source's own folder), the manager and global memory through the host below.
//
// Environment (inherited from the application): VX_TWAIN_LOG names a diagnostic call
// log (call_log.h); nothing else is read.

#include <windows.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "datasource/call_log.h"
#include "datasource/picker_library.h"
#include "datasource/source_host.h"
#include "datasource/source_session.h"
#include "datasource/twain_defs.h"
#include "datasource/twain_names.h"

using namespace twain;

namespace {

HMODULE g_self = nullptr;

std::string ModulePath(HMODULE module) {
    char path[MAX_PATH] = {};
    const DWORD n = GetModuleFileNameA(module, path, sizeof path);
    return n == 0 || n >= sizeof path ? std::string() : std::string(path, n);
}

// The picker keeps the path it is given in 80 characters: a longer one is passed in
// its short form, or not at all (empty).
std::string PathForPicker() {
    constexpr std::size_t kPickerPathLimit = 79;
    const std::string path = ModulePath(g_self);
    if (path.size() <= kPickerPathLimit)
        return path;
    char shortPath[MAX_PATH] = {};
    const DWORD m = GetShortPathNameA(path.c_str(), shortPath, sizeof shortPath);
    return m > 0 && m <= kPickerPathLimit ? std::string(shortPath, m) : std::string();
}

// Quellam.dll beside this module, whatever folder the source was installed in.
std::string PickerBeside() {
    const std::string self = ModulePath(g_self);
    const std::size_t slash = self.find_last_of("\\/");
    return slash == std::string::npos ? std::string() : self.substr(0, slash + 1) + "Quellam.dll";
}

class Win32Host : public SourceHost {
  public:
    bool OpenPicker(TW_HANDLE owner) override {
        const std::string ownPath = PathForPicker();
        const std::string pickerPath = PickerBeside();
        if (ownPath.empty() || pickerPath.empty() || !picker_.Load(pickerPath))
            return false;
        window_ = picker_.Connect(ownPath.c_str(), static_cast<HWND>(owner), SW_SHOWNORMAL);
        if (window_ == nullptr) {
            picker_.Unload();
            return false;
        }
        return true;
    }

    void ClosePicker() override {
        window_ = nullptr;
        picker_.Disconnect();
        picker_.Unload();
    }

    bool PickerImageInfo(std::uint8_t (&header)[40]) override {
        BITMAPINFOHEADER info{};
        static_assert(sizeof info == sizeof header);
        if (!picker_.GetImageInfo(&info))
            return false;
        std::memcpy(header, &info, sizeof header);
        return true;
    }

    TW_HANDLE PickerImage() override { return picker_.GetImage(); }
    bool PickerToNextSelected() override { return picker_.ToNextSelectedImage() != FALSE; }
    bool PickerToFirst() override { return picker_.ToFirstImage() != FALSE; }

    // The picker window is modeless and its messages come through the application's
    // loop: its dialog keyboard handling (tab, arrows, Enter) happens here.
    bool HandlePickerMessage(TW_MEMREF message) override {
        MSG* msg = static_cast<MSG*>(message);
        return msg != nullptr && window_ != nullptr && IsWindow(window_) &&
               IsDialogMessageA(window_, msg);
    }

    // The manager posts the message to the application's window; its event loop then
    // hands it back as a source event.
    void TellApplication(TW_IDENTITY& self, TW_IDENTITY& application, TW_UINT16 msg) override {
        LoggedCall call("ds>dsm", "DAT_NULL", MsgName(msg), "0");
        HMODULE manager = GetModuleHandleA("twain_32.dll");
        if (manager == nullptr)
            manager = GetModuleHandleA("TWAINDSM.dll");
        const auto entry = manager ? reinterpret_cast<DSMENTRYPROC>(reinterpret_cast<void*>(
                                         GetProcAddress(manager, "DSM_Entry")))
                                   : nullptr;
        if (entry == nullptr) {
            call.SetResult("no-manager");
            return;
        }
        call.SetResult(
            ReturnCodeName(entry(&self, &application, DG_CONTROL, DAT_NULL, msg, nullptr)));
    }

    TW_HANDLE NewBlock(std::span<const std::uint8_t> bytes) override {
        const HGLOBAL block = GlobalAlloc(GHND, bytes.size());
        if (block == nullptr)
            return nullptr;
        void* to = GlobalLock(block);
        if (to == nullptr) {
            GlobalFree(block);
            return nullptr;
        }
        std::memcpy(to, bytes.data(), bytes.size());
        GlobalUnlock(block);
        return block;
    }

    std::span<std::uint8_t> LockBlock(TW_HANDLE block) override {
        auto* bytes = static_cast<std::uint8_t*>(GlobalLock(block));
        return bytes ? std::span<std::uint8_t>(bytes, GlobalSize(block))
                     : std::span<std::uint8_t>();
    }
    void UnlockBlock(TW_HANDLE block) override { GlobalUnlock(block); }
    void FreeBlock(TW_HANDLE block) override { GlobalFree(block); }

  private:
    PickerLibrary picker_;
    HWND window_ = nullptr;
};

Win32Host g_host;
SourceSession g_session(g_host);

// The log's data field for a call: what the application asked about or got back.
std::string DataBefore(TW_UINT16 dat, TW_MEMREF data) {
    if (dat == DAT_CAPABILITY && data != nullptr)
        return Hex(static_cast<const TW_CAPABILITY*>(data)->Cap);
    return "-";
}

std::string DataAfter(TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data, TW_UINT16 rc) {
    if (data == nullptr || rc == TWRC_FAILURE)
        return {};
    if (dat == DAT_IMAGEINFO) {
        const auto* info = static_cast<const TW_IMAGEINFO*>(data);
        return std::to_string(info->ImageWidth) + "x" + std::to_string(info->ImageLength);
    }
    if (dat == DAT_PENDINGXFERS && msg == MSG_ENDXFER)
        return std::to_string(static_cast<const TW_PENDINGXFERS*>(data)->Count);
    if (dat == DAT_STATUS)
        return std::to_string(static_cast<const TW_STATUS*>(data)->ConditionCode);
    if (dat == DAT_IMAGEMEMXFER) {
        const auto* strip = static_cast<const TW_IMAGEMEMXFER*>(data);
        return "rows" + std::to_string(strip->YOffset) + "+" + std::to_string(strip->Rows);
    }
    return {};
}

}  // namespace

extern "C" TW_UINT16 TW_CALL DS_Entry(TW_IDENTITY* origin, TW_UINT32 group, TW_UINT16 dat,
                                      TW_UINT16 msg, TW_MEMREF data) {
    if (group == DG_PICKER) {
        const auto value = reinterpret_cast<std::uintptr_t>(data);
        LoggedCall call("picker>ds", "DG_PICKER", MsgName(msg), std::to_string(value));
        const TW_UINT16 rc = g_session.FromPicker(msg, value);
        call.SetResult(ReturnCodeName(rc));
        return rc;
    }
    if (group == DG_CONTROL && dat == DAT_EVENT && msg == MSG_PROCESSEVENT)  // every message
        return g_session.FromApplication(origin, group, dat, msg, data);     // : not logged
    LoggedCall call("app>ds", DatName(dat), MsgName(msg), DataBefore(dat, data));
    const TW_UINT16 rc = g_session.FromApplication(origin, group, dat, msg, data);
    const std::string after = DataAfter(dat, msg, data, rc);
    if (!after.empty())
        call.SetData(after);
    call.SetResult(ReturnCodeName(rc));
    return rc;
}

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH)
        g_self = instance;
    return TRUE;
}
