#pragma once
// A browser template shown and painted the way the browser paints it, for checks of
// what appears on the screen: black background, the nine cell frames laid out from the
// grid control, and every owner-drawn button sized to and drawn from its named images.

#include <windows.h>

#include <cstdint>
#include <functional>
#include <vector>

namespace vx::test {

// The client area of a window read back from the screen, 0x00RRGGBB, top row first.
struct Capture {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;

    std::uint32_t At(int x, int y) const;
    int CountIn(const RECT& r, const std::function<bool(std::uint32_t)>& matches) const;
    void SaveBmp(const char* path) const;
};

struct BrowserLayout {
    int templateId;
    int gridId;
    int frameId;
    int selectedFrameId;
    int selectedCell;  // the one cell painted with the selected frame
};

class BrowserPainting {
  public:
    explicit BrowserPainting(const BrowserLayout& layout);
    ~BrowserPainting();
    BrowserPainting(const BrowserPainting&) = delete;
    BrowserPainting& operator=(const BrowserPainting&) = delete;

    HWND hwnd() const { return hwnd_; }
    // Paints the window now and reads its client area back from the screen.
    Capture ReadBack() const;

  private:
    static INT_PTR CALLBACK Proc(HWND, UINT, WPARAM, LPARAM);
    void SizeButtonsToTheirImages() const;
    void PaintFrames(HDC dc) const;
    static void DrawButton(const DRAWITEMSTRUCT& item);

    BrowserLayout layout_;
    HWND hwnd_ = nullptr;
};

}  // namespace vx::test
