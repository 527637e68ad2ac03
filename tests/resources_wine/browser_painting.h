#pragma once
// The browser window as the product paints it from a deliverable's resources: the real
// dialog, in this process on this program's resources (linked in), read back from the
// screen.

#include <windows.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "browser/browser_config.h"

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

// Paints the window now and reads its client area back from the screen.
Capture ReadBack(HWND window);

// Opens the browser dialog of `config` without a camera (its start-up message
// answered) and checks what it draws: the black background, the nine empty frames laid
// out from the grid control, the EXIT button from its image; then, with nine pictures
// in the catalogue and cell `selectedCell` clicked, that cell's frame alone shows the
// selection marks. With VX_SCREENSHOT set, the last picture is saved there.
void ExpectBrowserDrawnFromItsResources(const BrowserConfig& config, int selectedCell);

}  // namespace vx::test
