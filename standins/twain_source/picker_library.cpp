/*
 * Finds the picker library's path, loads the library and looks up its six exports by their
 * decorated names. Each wrapper then calls one export through its stored pointer, records the call
 * with LoggedCall, sets a short result text and returns the export's own value. Load must have
 * succeeded before any wrapper is called, because each wrapper calls its stored pointer directly.
 */
#include "standins/twain_source/picker_library.h"

#include "standins/twain_source/call_log.h"

namespace twainsource {
namespace {

template <typename Fn>
bool Find(HMODULE module, const char* name, Fn* out) {
    *out = reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name)));
    return *out != nullptr;
}

const char* BoolText(BOOL value) {
    return value ? "1" : "0";
}

}  // namespace

std::string ConfiguredPickerPath() {
    char path[MAX_PATH];
    // On success n is the value's length without its terminator. A value too long for the buffer
    // returns the size it needs (n >= sizeof path), and an unset variable returns 0, so both cases
    // fall through to the registry.
    const DWORD n = GetEnvironmentVariableA("VX_TWAIN_PICKER", path, sizeof path);
    if (n > 0 && n < sizeof path)
        return std::string(path, n);
    // size works both ways: it carries the buffer's byte count in and the number of bytes written,
    // terminator included, back out.
    DWORD size = sizeof path;
    if (RegGetValueA(HKEY_CURRENT_USER, "Software\\VX2917 Stand-ins\\TWAIN", "Picker",
                     RRF_RT_REG_SZ, nullptr, path, &size) == ERROR_SUCCESS)
        return path;
    return {};
}

bool PickerLibrary::Load(const std::string& path) {
    LoggedCall call("ds>picker", "LoadLibrary", "-", path);
    // Releases any library a previous Load left, so a failed Load leaves nothing loaded.
    Unload();
    module_ = path.empty() ? nullptr : LoadLibraryA(path.c_str());
    if (module_ == nullptr) {
        call.SetResult("null");
        return false;
    }
    // The && chain stops at the first export that is not found, and any miss unloads the whole
    // library.
    const bool complete = Find(module_, "_UI_CONNECT@12", &connect_) &&
                          Find(module_, "_UI_DISCONNECT@0", &disconnect_) &&
                          Find(module_, "_UI_GETIMAGEINFO@0", &getImageInfo_) &&
                          Find(module_, "_UI_GETIMAGE@0", &getImage_) &&
                          Find(module_, "_UI_ToFirstImage@0", &toFirstImage_) &&
                          Find(module_, "_UI_ToNextSelectedImage@0", &toNextSelectedImage_);
    if (!complete) {
        Unload();
        call.SetResult("missing-export");
        return false;
    }
    call.SetResult("loaded");
    return true;
}

void PickerLibrary::Unload() {
    if (module_ != nullptr)
        FreeLibrary(module_);
    module_ = nullptr;
}

HWND PickerLibrary::Connect(const char* dataSourcePath, HWND owner, DWORD showFlags) {
    LoggedCall call("ds>picker", "UI_CONNECT", "-", std::to_string(showFlags));
    const HWND window = connect_(dataSourcePath, owner, showFlags);
    call.SetResult(window ? "window" : "null");
    return window;
}

BOOL PickerLibrary::Disconnect() {
    LoggedCall call("ds>picker", "UI_DISCONNECT", "-", "-");
    const BOOL done = disconnect_();
    call.SetResult(BoolText(done));
    return done;
}

const BITMAPINFOHEADER* PickerLibrary::GetImageInfo() {
    LoggedCall call("ds>picker", "UI_GETIMAGEINFO", "-", "-");
    const BITMAPINFOHEADER* header = getImageInfo_();
    // Logs the header's dimensions, for example "640x480". The header comes from the library and
    // is only read here.
    call.SetResult(header ? std::to_string(header->biWidth) + "x" + std::to_string(header->biHeight)
                          : "null");
    return header;
}

HGLOBAL PickerLibrary::GetImage() {
    LoggedCall call("ds>picker", "UI_GETIMAGE", "-", "-");
    const HGLOBAL block = getImage_();
    call.SetResult(block ? "block" : "null");
    return block;
}

BOOL PickerLibrary::ToFirstImage() {
    LoggedCall call("ds>picker", "UI_ToFirstImage", "-", "-");
    const BOOL moved = toFirstImage_();
    call.SetResult(BoolText(moved));
    return moved;
}

BOOL PickerLibrary::ToNextSelectedImage() {
    LoggedCall call("ds>picker", "UI_ToNextSelectedImage", "-", "-");
    const BOOL moved = toNextSelectedImage_();
    call.SetResult(BoolText(moved));
    return moved;
}

}  // namespace twainsource
