// The six calls the data source makes. Each acts on the one picker dialog of the
// application object; none lets anything escape.

#include <windows.h>

#include <cstring>

#include "picker/quellam_app.h"
#include "winkit/gdi.h"

namespace {

vx::Browser& TheBrowser() {
    return TheApp().dialog.browser();
}

// The decoded picture in a movable, zero-initialised global block the caller owns.
HGLOBAL ToGlobalBlock(const vx::DibImage& image) {
    const auto bytes = image.bytes();
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes.size());
    if (block == nullptr)
        return nullptr;
    {
        winkit::GlobalLockGuard<unsigned char> locked(block);
        if (locked.get() == nullptr) {
            GlobalFree(block);
            return nullptr;
        }
        std::memcpy(locked.get(), bytes.data(), bytes.size());
    }
    return block;
}

}  // namespace

extern "C" {

HWND WINAPI UI_CONNECT(const char* dataSourcePath, HWND parent, DWORD showFlags) {
    try {
        TheApp().dataSourcePath = dataSourcePath != nullptr ? dataSourcePath : "";
        if ((showFlags & 0xFFFF) == 0)
            return nullptr;
        CBrowserDlg& dialog = TheApp().dialog;
        // A second connection finds the window that is already there.
        if (!dialog.exists())
            dialog.Create(parent);
        return dialog.handle();
    } catch (...) {
        return nullptr;
    }
}

BOOL WINAPI UI_DISCONNECT() {
    try {
        return TheApp().dialog.Destroy() ? TRUE : FALSE;
    } catch (...) {
        return FALSE;
    }
}

HGLOBAL WINAPI UI_GETIMAGE() {
    try {
        std::optional<vx::DibImage> image = TheBrowser().GetImage();
        return image ? ToGlobalBlock(*image) : nullptr;
    } catch (...) {
        return nullptr;
    }
}

const BITMAPINFOHEADER* WINAPI UI_GETIMAGEINFO() {
    static_assert(sizeof(vx::BitmapInfoHeader) == sizeof(BITMAPINFOHEADER));
    try {
        return reinterpret_cast<const BITMAPINFOHEADER*>(TheBrowser().GetImageInfo());
    } catch (...) {
        return nullptr;
    }
}

BOOL WINAPI UI_ToFirstImage() {
    try {
        return TheBrowser().ToFirstImage() ? TRUE : FALSE;
    } catch (...) {
        return FALSE;
    }
}

BOOL WINAPI UI_ToNextSelectedImage() {
    try {
        return TheBrowser().ToNextSelectedImage() ? TRUE : FALSE;
    } catch (...) {
        return FALSE;
    }
}

}  // extern "C"
