#pragma once
// Pictures of what a window shows, for pixel checks: the client area copied from the
// screen with BitBlt (PrintWindow draws blank windows under Wine), kept as 24-bit
// pixels, and written as PNG or BMP for people to look at.

#include <windows.h>

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace vx::test {

struct Rgb {
    std::uint8_t r = 0, g = 0, b = 0;
    bool operator==(const Rgb&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Rgb& colour);

class Screenshot {
  public:
    Screenshot() = default;
    // Black, `width` × `height`; negative sizes give an empty picture.
    Screenshot(int width, int height);

    int Width() const { return width_; }
    int Height() const { return height_; }
    bool Empty() const { return pixels_.empty(); }
    // The pixel at client coordinates (x, y); nothing outside the picture.
    std::optional<Rgb> At(int x, int y) const;
    void Set(int x, int y, Rgb colour);  // ignored outside the picture
    // How many pixels of the rectangle (clipped to the picture) have this colour.
    int Count(const RECT& area, Rgb colour) const;

    // False when the file cannot be written.
    bool WritePng(const std::string& path) const;
    bool WriteBmp(const std::string& path) const;

  private:
    int width_ = 0;
    int height_ = 0;
    std::vector<Rgb> pixels_;  // rows top to bottom
};

// The client area of `window` as it is on the screen now (what covers it included).
// Empty when the window is gone or has no client area.
Screenshot CaptureClient(HWND window);

// Where screenshots go: `name` in the build tree's screenshots folder (made if
// missing), next to bin\.
std::string ScreenshotPath(const std::string& name);

}  // namespace vx::test
