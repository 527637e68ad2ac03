// The resources Pelorin.exe links, loaded and instantiated through the real platform:
// the browser, its progress dialog, the about box, the icon and the strings.
#include "browser_painting.h"
#include "resource_checks.h"
#include "resource_ids.h"

#include <gtest/gtest.h>

#include <string>

namespace vx::test {
namespace {

// These match the bits ExpectControlMatches compares (the low style word plus WS_VISIBLE,
// WS_DISABLED and WS_TABSTOP); every other bit is ignored.
constexpr DWORD kOwnerDrawn = BS_OWNERDRAW | WS_VISIBLE;
constexpr DWORD kOwnerDrawnTab = BS_OWNERDRAW | WS_VISIBLE | WS_TABSTOP;

TEST(PelorinBitmaps, EveryButtonImageLoadsByNameAtItsSize) {
    // `auto` makes a copy of the shared static table, so the push_back below leaves the table seen
    // by other tests unchanged.
    auto table = ButtonBitmapsOfBothBrowsers();
    table.push_back({"ACQUIREX", 111, 29});  // the program's ACQUIRE is always disabled
    for (const auto& bitmap : table) {
        // A bitmap that does not load gives {0, 0}, so both expectations fail and name it.
        const SIZE size = LoadedBitmapSize(bitmap.name);
        EXPECT_EQ(size.cx, bitmap.width) << bitmap.name;
        EXPECT_EQ(size.cy, bitmap.height) << bitmap.name;
    }
}

TEST(PelorinBitmaps, CellFrames) {
    ExpectCellFrames(PELORIN_IDB_FRAME, PELORIN_IDB_FRAME_SELECTED);
}

TEST(PelorinDialogs, BrowserTemplate) {
    // Fields in order: template, caption, bits that must be set, bits that must be clear (none
    // here), required extended style, client width and height in dialog units, then the controls.
    // The controls must match the dialog's children one for one, in template order.
    ExpectDialogMatches({
        PELORIN_IDD_BROWSER,
        "VX2917  V2.08 -- KESTRA",
        WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
        0,
        WS_EX_APPWINDOW,
        270,
        222,
        {
            {PELORIN_IDC_USB, "Button", "USB", kOwnerDrawnTab, {213, 7, 35, 14}},
            {PELORIN_IDC_FROMDSC, "Button", "FROMDSC", kOwnerDrawnTab, {202, 44, 17, 17}},
            {PELORIN_IDC_FROMFILE,
             "Button",
             "FROMFILE",
             kOwnerDrawnTab | BS_NOTIFY,
             {231, 44, 17, 17}},
            {PELORIN_IDC_PREV, "Button", "PREV", kOwnerDrawn, {183, 72, 10, 10}},
            {PELORIN_IDC_NEXT, "Button", "NEXT", kOwnerDrawn, {183, 87, 10, 10}},
            {PELORIN_IDC_DELETE, "Button", "DELETE", kOwnerDrawnTab, {208, 101, 34, 10}},
            {PELORIN_IDC_ACQUIRE,
             "Button",
             "ACQUIRE",
             kOwnerDrawnTab | WS_DISABLED,
             {208, 119, 34, 10}},
            {PELORIN_IDC_SELECT, "Button", "SELECT", kOwnerDrawnTab, {208, 137, 34, 10}},
            {PELORIN_IDC_EXIT, "Button", "EXIT", kOwnerDrawnTab, {208, 155, 34, 10}},
            {PELORIN_IDC_GRID, "Static", "", SS_BLACKFRAME, {7, 7, 174, 201}},
            {PELORIN_IDC_TIPDSC, "Button", "TIPDSC", kOwnerDrawn, {197, 66, 17, 17}},
            {PELORIN_IDC_TIPFILE, "Button", "TIPFILE", kOwnerDrawn, {223, 66, 17, 17}},
        },
    });
}

// The template's grid at {7, 7, 174, 201} dialog units must land at client (14, 14), 348 x 402
// pixels.
TEST(PelorinDialogs, GridAreaStartsAt14And14) {
    ExpectGridArea(PELORIN_IDD_BROWSER, PELORIN_IDC_GRID);
}

// The program's dialog paints itself from these resources.
TEST(PelorinDialogs, BrowserDrawnFromItsResources) {
    // Cell 2 is the one clicked; the other eight frames must stay unmarked.
    ExpectBrowserDrawnFromItsResources(kPelorinBrowser, 2);
}

TEST(PelorinDialogs, ProgressTemplate) {
    // WS_VISIBLE and WS_SYSMENU must be clear. The placeholder static must compare exactly to
    // SS_LEFT | WS_TABSTOP, so it is created hidden.
    ExpectDialogMatches({
        PELORIN_IDD_PROGRESS,
        "Downloading...",
        WS_POPUP | WS_CAPTION | DS_MODALFRAME | DS_CENTER,
        WS_VISIBLE | WS_SYSMENU,
        0,
        136,
        42,
        {
            {PELORIN_IDC_PROGRESS_PLACE, "Static", "", SS_LEFT | WS_TABSTOP, {7, 14, 122, 8}},
            {PELORIN_IDC_PROGRESS_TEXT, "Static", "", SS_LEFT | WS_VISIBLE, {22, 25, 90, 8}},
        },
    });
}

TEST(PelorinDialogs, AboutBox) {
    // Controls with ID -1 are compared on the low word, 0xFFFF on both sides. A null text leaves
    // that control's text unchecked.
    ExpectDialogMatches({
        PELORIN_IDD_ABOUTBOX,
        "About VX2917",
        WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
        WS_VISIBLE,
        0,
        235,
        55,
        {
            // The icon control takes the icon's own size.
            {-1, "Static", nullptr, SS_ICON | WS_VISIBLE, {11, 17, 0, 0}, false},
            {-1,
             "Static",
             "VX2917 Version 2.08",
             SS_LEFT | SS_NOPREFIX | WS_VISIBLE,
             {40, 10, 119, 8}},
            {-1, "Static", nullptr, SS_LEFT | WS_VISIBLE, {40, 25, 188, 14}},
            {IDOK, "Button", "OK", BS_DEFPUSHBUTTON | WS_VISIBLE | WS_TABSTOP, {178, 7, 50, 14}},
        },
    });
}

// The children come in template order: icon, version text, notice, OK, so the notice is two
// windows after the icon.
TEST(PelorinDialogs, AboutBoxShowsTheProgramIconAndANotice) {
    TemplateDialog dialog(PELORIN_IDD_ABOUTBOX);
    ASSERT_NE(dialog.hwnd(), nullptr);
    HWND icon = GetWindow(dialog.hwnd(), GW_CHILD);
    // STM_GETICON returns a non-null handle only when the static received an icon.
    EXPECT_NE(SendMessageA(icon, STM_GETICON, 0, 0), 0);
    HWND notice = GetWindow(GetWindow(icon, GW_HWNDNEXT), GW_HWNDNEXT);
    // The notice's wording is not fixed here; it only has to be more than 10 characters long.
    EXPECT_GT(GetWindowTextLengthA(notice), 10);
}

TEST(PelorinStrings, OleFailureAndAboutEntry) {
    const struct {
        int id;
        const char* text;
    } strings[] = {
        {PELORIN_IDS_OLE_INIT_FAILED,
         "OLE initialization failed.  Make sure that the OLE libraries are the correct "
         "version."},
        {PELORIN_IDS_ABOUTBOX, "&About Pelorin..."},
    };
    for (const auto& s : strings) {
        // Zero-filled, so a string that fails to load compares as empty rather than as garbage.
        char text[256] = {};
        // The ANSI call counts the buffer in chars, so sizeof gives 256; the return value is the
        // number of characters copied, 0 when the ID is missing.
        EXPECT_GT(LoadStringA(GetModuleHandleA(nullptr), s.id, text, sizeof text), 0) << s.id;
        EXPECT_STREQ(text, s.text);
    }
}

TEST(PelorinIcon, One32By32ImageIn16Colours) {
    HINSTANCE program = GetModuleHandleA(nullptr);
    // The group resource lists the icon's images; the image bits are stored separately as RT_ICON.
    HRSRC group = FindResourceA(program, MAKEINTRESOURCEA(PELORIN_IDI_PROGRAM),
                                MAKEINTRESOURCEA(14));  // RT_GROUP_ICON
    ASSERT_NE(group, nullptr);
    // The group directory: reserved, type, count, then 14-byte entries.
    const auto* dir = static_cast<const BYTE*>(LockResource(LoadResource(program, group)));
    ASSERT_NE(dir, nullptr);
    // The 6-byte header plus one 14-byte entry guarantees that the reads of dir[4] through dir[8]
    // stay within the resource.
    ASSERT_GE(SizeofResource(program, group), 6u + 14u);
    // The count is little-endian in bytes 4 and 5; the first entry starts at byte 6 with width,
    // height and colour count.
    EXPECT_EQ(dir[4] | (dir[5] << 8), 1);  // one image
    EXPECT_EQ(dir[6], 32);                 // width
    EXPECT_EQ(dir[7], 32);                 // height
    EXPECT_EQ(dir[8], 16);                 // colours

    HICON icon = static_cast<HICON>(
        LoadImageA(program, MAKEINTRESOURCEA(PELORIN_IDI_PROGRAM), IMAGE_ICON, 0, 0, 0));
    ASSERT_NE(icon, nullptr);
    ICONINFO info{};
    // GetIconInfo hands back new mask and colour bitmaps that the caller owns, hence the deletes
    // below.
    ASSERT_TRUE(GetIconInfo(icon, &info));
    BITMAP mask{};
    GetObjectA(info.hbmMask, sizeof mask, &mask);
    EXPECT_EQ(mask.bmWidth, 32);
    // Without a colour bitmap the mask holds both halves, one above the other.
    EXPECT_EQ(mask.bmHeight, info.hbmColor ? 32 : 64);
    if (info.hbmColor)
        DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    DestroyIcon(icon);
}

}  // namespace
}  // namespace vx::test
