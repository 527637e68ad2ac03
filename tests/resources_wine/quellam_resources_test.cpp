// The resources Quellam.dll links, loaded and instantiated through the real platform:
// what the browser and its progress dialog rely on.
#include "browser_painting.h"
#include "pixel_colours.h"
#include "resource_checks.h"
#include "resource_ids.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace vx::test {
namespace {

constexpr DWORD kOwnerDrawn = BS_OWNERDRAW | WS_VISIBLE;
constexpr DWORD kOwnerDrawnTab = BS_OWNERDRAW | WS_VISIBLE | WS_TABSTOP;

// Top-left corners of the nine thumbnails in client pixels, and the frame steps.
constexpr POINT kGridPoints[9] = {{21, 35},   {141, 35}, {261, 35},  {21, 165}, {141, 165},
                                  {261, 165}, {21, 295}, {141, 295}, {261, 295}};
constexpr int kFrameStepX = 120, kFrameStepY = 129;
constexpr int kThumbWidth = 86, kThumbHeight = 62;
constexpr int kSelectedCell = 4;

TEST(QuellamBitmaps, EveryButtonImageLoadsByNameAtItsSize) {
    for (const auto& bitmap : ButtonBitmapsOfBothBrowsers()) {
        const SIZE size = LoadedBitmapSize(bitmap.name);
        EXPECT_EQ(size.cx, bitmap.width) << bitmap.name;
        EXPECT_EQ(size.cy, bitmap.height) << bitmap.name;
    }
    // The library's ACQUIRE button has no disabled image.
    EXPECT_EQ(LoadedBitmapSize("ACQUIREX").cx, 0);
}

TEST(QuellamBitmaps, CellFrames) {
    ExpectCellFrames(QUELLAM_IDB_FRAME, QUELLAM_IDB_FRAME_SELECTED);
}

TEST(QuellamDialogs, BrowserTemplate) {
    ExpectDialogMatches({
        QUELLAM_IDD_BROWSER,
        "VX2917  V2.08 -- KESTRA",
        WS_POPUP | WS_VISIBLE | WS_CAPTION | DS_MODALFRAME,
        WS_SYSMENU,
        0,
        270,
        222,
        {
            {QUELLAM_IDC_USB, "Button", "USB", kOwnerDrawnTab, {213, 7, 35, 14}},
            {QUELLAM_IDC_FROMDSC, "Button", "FROMDSC", kOwnerDrawnTab, {202, 44, 17, 17}},
            {QUELLAM_IDC_FROMFILE,
             "Button",
             "FROMFILE",
             kOwnerDrawnTab | BS_NOTIFY,
             {231, 44, 17, 17}},
            {QUELLAM_IDC_PREV, "Button", "PREV", kOwnerDrawn, {183, 72, 10, 10}},
            {QUELLAM_IDC_NEXT, "Button", "NEXT", kOwnerDrawn, {183, 87, 10, 10}},
            {QUELLAM_IDC_DELETE, "Button", "DELETE", kOwnerDrawnTab, {208, 101, 34, 10}},
            {QUELLAM_IDC_ACQUIRE, "Button", "ACQUIRE", kOwnerDrawnTab, {208, 119, 34, 10}},
            {QUELLAM_IDC_SELECT, "Button", "SELECT", kOwnerDrawnTab, {208, 137, 34, 11}},
            {QUELLAM_IDC_EXIT, "Button", "EXIT", kOwnerDrawnTab, {208, 155, 34, 10}},
            {QUELLAM_IDC_GRID, "Static", "", SS_BLACKFRAME, {7, 7, 174, 201}},
            {QUELLAM_IDC_TIPDSC, "Button", "TIPDSC", kOwnerDrawn, {197, 66, 17, 17}},
            {QUELLAM_IDC_TIPFILE, "Button", "TIPFILE", kOwnerDrawn, {223, 66, 17, 17}},
        },
    });
}

TEST(QuellamDialogs, GridAreaStartsAt14And14) {
    ExpectGridArea(QUELLAM_IDD_BROWSER, QUELLAM_IDC_GRID);
}

// Paints the browser window the way the browser does (black background, frames from the
// grid area, buttons sized to and drawn from their images) and reads the screen back:
// every thumbnail area is frame field, the selected frame shows its marks, and the
// buttons show their pictures. With VX_SCREENSHOT set, the picture is saved there.
TEST(QuellamDialogs, BrowserDrawnFromItsResources) {
    BrowserPainting painting({QUELLAM_IDD_BROWSER, QUELLAM_IDC_GRID, QUELLAM_IDB_FRAME,
                              QUELLAM_IDB_FRAME_SELECTED, kSelectedCell});
    ASSERT_NE(painting.hwnd(), nullptr);
    const Capture shot = painting.ReadBack();
    ASSERT_FALSE(shot.pixels.empty());
    if (const char* path = std::getenv("VX_SCREENSHOT"))
        shot.SaveBmp(path);

    for (int cell = 0; cell < 9; ++cell) {
        const POINT at = kGridPoints[cell];
        for (int y = at.y; y < at.y + kThumbHeight; ++y) {
            for (int x = at.x; x < at.x + kThumbWidth; ++x) {
                ASSERT_TRUE(IsFieldGrey(shot.At(x, y)))
                    << "cell " << cell << " not on its frame's field at " << x << "," << y;
            }
        }
    }
    constexpr int kMarkRow = 13;  // the top arm of the selected frame's corner marks
    const RECT grid = ClientRectOf(painting.hwnd(), QUELLAM_IDC_GRID);
    const POINT selected{grid.left + (kSelectedCell % 3) * kFrameStepX,
                         grid.top + (kSelectedCell / 3) * kFrameStepY};
    EXPECT_TRUE(IsYellow(shot.At(selected.x, selected.y + kMarkRow)));
    EXPECT_FALSE(IsYellow(shot.At(grid.left, grid.top + kMarkRow)));

    const RECT exit = ClientRectOf(painting.hwnd(), QUELLAM_IDC_EXIT);
    EXPECT_EQ(exit.right - exit.left, 111);
    EXPECT_EQ(exit.bottom - exit.top, 29);
    EXPECT_GT(shot.CountIn(exit, IsYellow), 20);
}

TEST(QuellamDialogs, ProgressTemplate) {
    ExpectDialogMatches({
        QUELLAM_IDD_PROGRESS,
        "Downloading...",
        WS_POPUP | WS_CAPTION | DS_MODALFRAME | DS_CENTER,
        WS_VISIBLE | WS_SYSMENU,
        0,
        136,
        42,
        {
            {QUELLAM_IDC_PROGRESS_PLACE, "Static", "", SS_LEFT, {7, 14, 122, 8}},
            {QUELLAM_IDC_PROGRESS_TEXT, "Static", "", SS_LEFT | WS_VISIBLE, {22, 25, 90, 8}},
        },
    });
}

TEST(QuellamDialogs, ProgressDialogIsCentredOnTheScreen) {
    TemplateDialog dialog(QUELLAM_IDD_PROGRESS);
    ASSERT_NE(dialog.hwnd(), nullptr);
    RECT window{}, work{};
    GetWindowRect(dialog.hwnd(), &window);
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    EXPECT_NEAR((window.left + window.right) / 2, (work.left + work.right) / 2, 1);
    EXPECT_NEAR((window.top + window.bottom) / 2, (work.top + work.bottom) / 2, 1);
}

}  // namespace
}  // namespace vx::test
