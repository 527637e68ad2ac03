// The resources Quellam.dll links, loaded and instantiated through the real platform:
// what the browser and its progress dialog rely on.
#include "browser_painting.h"
#include "resource_checks.h"
#include "resource_ids.h"

#include <gtest/gtest.h>

namespace vx::test {
namespace {

// Same compared bits as the style masks of the Pelorin tests.
constexpr DWORD kOwnerDrawn = BS_OWNERDRAW | WS_VISIBLE;
constexpr DWORD kOwnerDrawnTab = BS_OWNERDRAW | WS_VISIBLE | WS_TABSTOP;

TEST(QuellamBitmaps, EveryButtonImageLoadsByNameAtItsSize) {
    // Only the shared table: this module is not expected to carry the disabled ACQUIRE image.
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
    // Unlike Pelorin's browser, WS_SYSMENU must be clear and no extended style is required.
    // ACQUIRE is not disabled, and SELECT is 11 units tall instead of 10.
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

// The library's picker paints itself from these resources.
TEST(QuellamDialogs, BrowserDrawnFromItsResources) {
    // Here cell 4, the middle of the nine, is clicked.
    ExpectBrowserDrawnFromItsResources(kQuellamBrowser, 4);
}

TEST(QuellamDialogs, ProgressTemplate) {
    // The placeholder has no WS_TABSTOP here, and like the text static it must lack any compared
    // bit that is not listed.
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

// DS_CENTER places the dialog in the middle of the work area, not of the whole screen, so the work
// area is the reference.
TEST(QuellamDialogs, ProgressDialogIsCentredOnTheScreen) {
    TemplateDialog dialog(QUELLAM_IDD_PROGRESS);
    ASSERT_NE(dialog.hwnd(), nullptr);
    RECT window{}, work{};
    GetWindowRect(dialog.hwnd(), &window);
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    // Both centres come from integer halving, so they may differ by one pixel on odd sizes; the
    // tolerance of 1 absorbs that.
    EXPECT_NEAR((window.left + window.right) / 2, (work.left + work.right) / 2, 1);
    EXPECT_NEAR((window.top + window.bottom) / 2, (work.top + work.bottom) / 2, 1);
}

}  // namespace
}  // namespace vx::test
