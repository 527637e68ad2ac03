/*
 * Loads the picker library from a path, resolves its six exports, and wraps each export in a call
 * that is logged and counted. Every wrapper checks usable() first and then holds a Running guard
 * for the length of the export call. While that count is above zero, Unload only marks the library
 * for release, and the last guard to go out of scope performs it. Load must succeed before any
 * wrapper does anything, and a failed Load leaves no module behind.
 */
#include "datasource/picker_library.h"

#include <cstring>

#include "datasource/call_log.h"

namespace twain {
namespace {

// Casts through void* to turn the procedure address into the typed pointer; false when the export
// is absent.
template <typename Fn>
bool Find(HMODULE module, const char* name, Fn* out) {
    *out = reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name)));
    return *out != nullptr;
}

const char* BoolText(BOOL value) {
    return value ? "1" : "0";
}

}  // namespace

// Decrements first, so only the outermost guard sees zero; a release asked for during nested calls
// waits until then.
PickerLibrary::Running::~Running() {
    if (--library_.depth_ == 0 && library_.releaseWanted_)
        library_.Release();
}

bool PickerLibrary::Load(const std::string& path) {
    LoggedCall call("ds>picker", "LoadLibrary", "-", path);
    // An Unload while a call is running only marks the module and leaves module_ set, which is how
    // the check below detects the busy case.
    Unload();
    if (module_ != nullptr) {  // still running a call of the old one: cannot replace it
        call.SetResult("busy");
        return false;
    }
    // By its full path: the picker needs nothing but the system's libraries.
    module_ = LoadLibraryA(path.c_str());
    if (module_ == nullptr) {
        call.SetResult("null");
        return false;
    }
    // The && chain stops at the first missing export. Pointers found before it stay set, but
    // Release clears module_, so usable() stays false.
    const bool complete = Find(module_, "_UI_CONNECT@12", &connect_) &&
                          Find(module_, "_UI_DISCONNECT@0", &disconnect_) &&
                          Find(module_, "_UI_GETIMAGEINFO@0", &getImageInfo_) &&
                          Find(module_, "_UI_GETIMAGE@0", &getImage_) &&
                          Find(module_, "_UI_ToFirstImage@0", &toFirstImage_) &&
                          Find(module_, "_UI_ToNextSelectedImage@0", &toNextSelectedImage_);
    if (!complete) {
        Release();
        call.SetResult("missing-export");
        return false;
    }
    call.SetResult("loaded");
    return true;
}

void PickerLibrary::Unload() {
    // Only a loaded module is marked, so an Unload with nothing loaded leaves releaseWanted_
    // false.
    if (depth_ > 0)
        releaseWanted_ = module_ != nullptr;
    else
        Release();
}

// Also clears the release mark, so a library loaded afterwards is usable at once.
void PickerLibrary::Release() {
    if (module_ != nullptr)
        FreeLibrary(module_);
    module_ = nullptr;
    releaseWanted_ = false;
}

HWND PickerLibrary::Connect(const char* dataSourcePath, HWND owner, DWORD showFlags) {
    if (!usable())
        return nullptr;
    LoggedCall call("ds>picker", "UI_CONNECT", "-", std::to_string(showFlags));
    // Held across the export call, so that if the application closes the source from a message the
    // picker dispatches, the library is not freed under the running code.
    Running running(*this);
    const HWND window = connect_(dataSourcePath, owner, showFlags);
    call.SetResult(window ? "window" : "null");
    return window;
}

BOOL PickerLibrary::Disconnect() {
    if (!usable())
        return FALSE;
    LoggedCall call("ds>picker", "UI_DISCONNECT", "-", "-");
    Running running(*this);
    const BOOL done = disconnect_();
    call.SetResult(BoolText(done));
    return done;
}

bool PickerLibrary::GetImageInfo(BITMAPINFOHEADER* header) {
    if (!usable())
        return false;
    LoggedCall call("ds>picker", "UI_GETIMAGEINFO", "-", "-");
    Running running(*this);
    const BITMAPINFOHEADER* info = getImageInfo_();
    // Copied at once: it points into the picker's catalogue.
    if (info != nullptr)
        std::memcpy(header, info, sizeof *header);
    call.SetResult(info ? std::to_string(header->biWidth) + "x" + std::to_string(header->biHeight)
                        : "null");
    return info != nullptr;
}

HGLOBAL PickerLibrary::GetImage() {
    if (!usable())
        return nullptr;
    LoggedCall call("ds>picker", "UI_GETIMAGE", "-", "-");
    Running running(*this);
    const HGLOBAL block = getImage_();
    call.SetResult(block ? "block" : "null");
    return block;
}

BOOL PickerLibrary::ToFirstImage() {
    if (!usable())
        return FALSE;
    LoggedCall call("ds>picker", "UI_ToFirstImage", "-", "-");
    Running running(*this);
    const BOOL moved = toFirstImage_();
    call.SetResult(BoolText(moved));
    return moved;
}

BOOL PickerLibrary::ToNextSelectedImage() {
    if (!usable())
        return FALSE;
    LoggedCall call("ds>picker", "UI_ToNextSelectedImage", "-", "-");
    Running running(*this);
    const BOOL moved = toNextSelectedImage_();
    call.SetResult(BoolText(moved));
    return moved;
}

}  // namespace twain
