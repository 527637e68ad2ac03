/*
 * Drives the real browser dialog in this process and checks what it paints, using pixels read back
 * from the screen. ReadBack forces a synchronous repaint of a window and copies its client area
 * through a 32-bit top-down DIB section into a Capture. A Capture's At and CountIn let tests probe
 * single pixels and count matches in a rectangle, and SaveBmp writes the same pixels out as a BMP
 * file. ExpectBrowserDrawnFromItsResources first checks the empty window, then fills the
 * catalogue, clicks one cell and checks that only that cell's frame shows the yellow marks.
 */
#include "browser_painting.h"

#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "browser/win/browser_dialog.h"
#include "dib/dib_image.h"
#include "pixel_colours.h"
#include "resource_checks.h"
#include "tests/wine_support/browser_grid.h"
#include "tests/wine_support/message_boxes.h"

namespace vx::test {

namespace {

// The start-up message of a window that finds no camera.
constexpr char kStartUpMessage[] =
    "Can not find digital camera!\nTIP:\n(1)Please restart your computer.\n(2)Check if digital "
    "camera is powered on already.\n(3)Check if the USB cable is connected properly.\n(4)Turn "
    "off camera. Reset and plug it again.";

}  // namespace

// Coordinates outside the capture yield 0 (black). Neither IsFieldGrey nor IsYellow accepts black,
// so probes past the edge, or into an empty capture, simply fail to match instead of reading out
// of bounds.
std::uint32_t Capture::At(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height)
        return 0;
    // Row-major index: with width 10, pixel (3, 2) is element 2 * 10 + 3 = 23.
    return pixels[static_cast<size_t>(y) * width + x];
}

// Right and bottom are exclusive, as in a RECT, so the loop visits (right - left) * (bottom - top)
// pixels; an empty or inverted rectangle counts 0. Pixels outside the capture reach `matches` as
// 0.
int Capture::CountIn(const RECT& r, const std::function<bool(std::uint32_t)>& matches) const {
    int count = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            count += matches(At(x, y)) ? 1 : 0;
    return count;
}

void Capture::SaveBmp(const char* path) const {
    BITMAPINFOHEADER info{};
    info.biSize = sizeof info;
    info.biWidth = width;
    // A negative height stores rows top-down, so the pixels can be written in Capture's own order;
    // 32-bit rows need no padding, so the pixel data is exactly bytes long.
    info.biHeight = -height;
    info.biPlanes = 1;
    info.biBitCount = 32;
    info.biCompression = BI_RGB;
    const DWORD bytes = static_cast<DWORD>(pixels.size() * sizeof pixels[0]);
    BITMAPFILEHEADER file{};
    file.bfType = 0x4D42;  // "BM"
    // The pixel data follows the 14-byte file header and the 40-byte info header, at offset 54; a
    // 2 x 2 capture makes a 54 + 16 = 70-byte file.
    file.bfOffBits = sizeof file + sizeof info;
    file.bfSize = file.bfOffBits + bytes;
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(&file), sizeof file);
    out.write(reinterpret_cast<const char*>(&info), sizeof info);
    out.write(reinterpret_cast<const char*>(pixels.data()), bytes);
}

Capture ReadBack(HWND window) {
    Capture shot;
    // RDW_UPDATENOW sends the paint messages before returning, and RDW_ALLCHILDREN includes the
    // owner-drawn buttons, so the copy below sees finished painting.
    RedrawWindow(window, nullptr, nullptr,
                 RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    RECT client{};
    GetClientRect(window, &client);
    // GetClientRect's origin is always (0, 0), so right and bottom are the width and height.
    shot.width = client.right;
    shot.height = client.bottom;

    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = shot.width;
    // Top-down, so row 0 of the section is the client area's top row, as Capture expects.
    info.bmiHeader.biHeight = -shot.height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HDC screen = GetDC(window);
    HBITMAP section = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    // If the section or its bits are not created, pixels stays empty; callers assert on that.
    if (section && bits) {
        HDC memory = CreateCompatibleDC(screen);
        HGDIOBJ previous = SelectObject(memory, section);
        BitBlt(memory, 0, 0, shot.width, shot.height, screen, 0, 0, SRCCOPY);
        // GDI may batch the BitBlt; flushing makes sure the bits are written before they are read
        // directly from memory.
        GdiFlush();
        const auto* first = static_cast<const std::uint32_t*>(bits);
        shot.pixels.assign(first, first + static_cast<size_t>(shot.width) * shot.height);
        // Keeps 0x00RRGGBB only: the top byte is not a colour under BI_RGB, and the colour tests
        // compare whole values.
        for (auto& pixel : shot.pixels)
            pixel &= 0xFFFFFF;
        // The section is selected back out before deletion, since a bitmap still selected into a
        // DC cannot be deleted.
        SelectObject(memory, previous);
        DeleteDC(memory);
        DeleteObject(section);
    }
    ReleaseDC(window, screen);
    return shot;
}

void ExpectBrowserDrawnFromItsResources(const BrowserConfig& config, int selectedCell) {
    // The variable is set only around creation and removed right after it, so later steps and
    // tests do not see it.
    SetEnvironmentVariableA("VX_STI_DEVICES", "none");
    BrowserDialog dialog(config, GetModuleHandleA(nullptr));
    {
        // The answerer exists only for the creation, so no later message box is answered by it; an
        // empty Deviations string is the passing result.
        ThreadBoxAnswerer user({{kStartUpMessage, IDOK}});
        ASSERT_TRUE(dialog.CreateModeless(nullptr));
        EXPECT_EQ(user.Deviations(), "");
    }
    SetEnvironmentVariableA("VX_STI_DEVICES", nullptr);
    HWND window = dialog.handle();

    // Captured before any picture is added, so every cell shows its bare frame.
    const Capture empty = ReadBack(window);
    ASSERT_FALSE(empty.pixels.empty());
    // (2, 2) lies in the margin outside the grid, which starts at client (14, 14), so it must be
    // background.
    EXPECT_EQ(empty.At(2, 2), 0u) << "black background";
    for (int cell = 0; cell < kGridCells; ++cell) {
        const RECT picture = PictureArea(cell);
        const int area = (picture.right - picture.left) * (picture.bottom - picture.top);
        // The count equals the area only if every pixel of the picture area is field grey.
        EXPECT_EQ(empty.CountIn(picture, IsFieldGrey), area)
            << "cell " << cell << ": the picture area lies on its frame's grey field";
    }
    const RECT exit = ClientRectOf(window, config.commands.exit);
    EXPECT_EQ(exit.right - exit.left, 111);
    EXPECT_EQ(exit.bottom - exit.top, 29);
    // The EXIT image need only show more than 20 yellow pixels in the button's rectangle.
    EXPECT_GT(empty.CountIn(exit, IsYellow), 20) << "the EXIT button shows its image";

    // Nine pictures; a click on one marks its frame, and only its frame.
    std::optional<DibImage> picture = DibImage::Create(40, 30, 0);
    // AddPicture below receives the bytes of this one image for all nine entries, named SVXA0001
    // to SVXA0009.
    ASSERT_TRUE(picture);
    for (int i = 0; i < kGridCells; ++i)
        dialog.browser().catalogue().AddPicture(("SVXA000" + std::to_string(i + 1)).c_str(), 1000,
                                                28672, picture->bytes());
    dialog.browser().catalogue().ToFirst();
    // Paints the filled grid so the click lands on what is drawn; the capture itself is discarded.
    ReadBack(window);  // the user clicks what was painted
    const POINT at = PictureCentre(selectedCell);
    // SendMessageA returns only after the dialog has handled the message, so the press and release
    // are processed in order before the next read-back.
    SendMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
    SendMessageA(window, WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
    const Capture shot = ReadBack(window);
    if (const char* path = std::getenv("VX_SCREENSHOT"))
        shot.SaveBmp(path);
    // FrameCorner's point plus 13 rows falls in rows 9..31 of the frame, the band where the corner
    // marks may appear.
    constexpr int kMarkRow = 13;  // the top arm of the selected frame's corner marks
    for (int cell = 0; cell < kGridCells; ++cell) {
        const POINT frame = FrameCorner(cell);
        // The comparison of two bools requires yellow exactly at the selected cell and its absence
        // at the other eight.
        EXPECT_EQ(IsYellow(shot.At(frame.x, frame.y + kMarkRow)), cell == selectedCell)
            << "cell " << cell;
    }
}

}  // namespace vx::test
