/*
 * Loads a button's bitmaps by the control's window text plus a state letter and draws the one
 * matching the item state. Until Bind succeeds up_ is empty, so Draw returns without painting.
 */
#include "winkit/bitmap_button.h"

#include <string>

namespace winkit {

bool BitmapButton::Bind(HWND dialog, int id, HINSTANCE resources) {
    HWND control = GetDlgItem(dialog, id);
    if (control == nullptr)
        return false;
    // The buffer is zeroed, so a failed read gives an empty name; longer text is cut to 63
    // characters.
    char text[64] = {};
    GetWindowTextA(control, text, static_cast<int>(sizeof text));
    const std::string name(text);
    const auto load = [&](char state) {
        return Bitmap(LoadBitmapA(resources, (name + state).c_str()));
    };
    // Only the "U" bitmap is required; the other states may stay empty, and Draw then falls back
    // to up.
    up_ = load('U');
    if (!up_)
        return false;
    down_ = load('D');
    focused_ = load('F');
    disabled_ = load('X');
    handle_ = control;
    BITMAP metrics{};
    GetObjectA(up_.get(), sizeof metrics, &metrics);
    // The control keeps its position and z-order and takes the "U" bitmap's width and height.
    SetWindowPos(control, nullptr, 0, 0, metrics.bmWidth, metrics.bmHeight,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    return true;
}

void BitmapButton::Draw(const DRAWITEMSTRUCT& item) const {
    HBITMAP image = up_.get();
    // When several states apply, pushed wins over focused, and focused over disabled.
    if ((item.itemState & ODS_SELECTED) && down_)
        image = down_.get();
    else if ((item.itemState & ODS_FOCUS) && focused_)
        image = focused_.get();
    else if ((item.itemState & ODS_DISABLED) && disabled_)
        image = disabled_.get();
    if (image == nullptr)
        return;
    const MemoryDc memory(item.hDC);
    if (memory.get() == nullptr)
        return;
    const Selection selected(memory.get(), image);
    const RECT& r = item.rcItem;
    BitBlt(item.hDC, r.left, r.top, r.right - r.left, r.bottom - r.top, memory.get(), 0, 0,
           SRCCOPY);
}

}  // namespace winkit
