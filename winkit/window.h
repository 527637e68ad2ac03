#pragma once
// A window object whose window may come and go: the handle is null while no window
// exists (before creation, after destruction). The object outlives its windows, so
// whoever holds it can always ask whether a window is there.

#include <windows.h>

namespace winkit {

// The window rectangle of `window` in the client coordinates of `relativeTo` (a
// control's place in its dialog, or a window's whole area seen from its client area).
inline RECT WindowRectIn(HWND window, HWND relativeTo) {
    RECT area{};
    GetWindowRect(window, &area);
    MapWindowPoints(nullptr, relativeTo, reinterpret_cast<POINT*>(&area), 2);
    return area;
}

class Window {
  public:
    Window() = default;
    virtual ~Window() = default;
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    HWND handle() const { return handle_; }
    bool exists() const { return handle_ != nullptr; }

  protected:
    void AttachHandle(HWND handle) { handle_ = handle; }

  private:
    HWND handle_ = nullptr;
};

}  // namespace winkit
