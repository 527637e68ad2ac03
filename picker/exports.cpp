// The six calls the data source makes. Each acts on the one picker dialog of the
// application object; none lets anything escape.

#include <windows.h>

#include "picker/quellam_app.h"

namespace {

vx::Browser& TheBrowser() {
    return TheApp().dialog.browser();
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
        // The movable global block the picture was decoded into, handed over as it is.
        std::optional<vx::BitmapBlock> image = TheBrowser().GetImage();
        return image ? static_cast<HGLOBAL>(image->Release()) : nullptr;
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
