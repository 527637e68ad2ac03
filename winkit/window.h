#pragma once
// A window object whose window may come and go: the handle is null while no window
// exists (before creation, after destruction). The object outlives its windows, so
// whoever holds it can always ask whether a window is there.

#include <windows.h>

namespace winkit {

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
