#pragma once
// An owner-drawn button showing bitmaps named after its window text: "<TEXT>U" (up),
// "D" (down, also while pushed), "F" (focused) and "X" (disabled); the last two may
// be missing. Bound to a dialog's control, it takes the size of its "U" bitmap. The
// dialog forwards WM_DRAWITEM for the control to Draw.

#include <windows.h>

#include "winkit/gdi.h"

namespace winkit {

class BitmapButton {
  public:
    // False when the dialog has no such control or its "U" bitmap is missing; the
    // button then stays without a window.
    bool Bind(HWND dialog, int id, HINSTANCE resources);
    void Draw(const DRAWITEMSTRUCT& item) const;
    HWND handle() const { return handle_; }

  private:
    HWND handle_ = nullptr;
    Bitmap up_;
    Bitmap down_;
    Bitmap focused_;
    Bitmap disabled_;
};

}  // namespace winkit
