/*
 * Implements the shared resource checks by loading bitmaps and creating dialogs from this
 * process's own module. Dialog checks create a TemplateDialog, a dialog with an inert procedure
 * that is destroyed on scope exit. ExpectDialogMatches then compares caption, style bits, client
 * size and each child, converting expected dialog units to pixels with MapDialogRect on that same
 * dialog. Bitmap checks read the stored header as raw resource bytes and the pixels through
 * GetDIBits at 32 bits, masked to 0x00RRGGBB for the colour tests. The frame constants describe
 * the 100 x 104 cell frames, and InCorner and CornerIndex classify the pixels where the selected
 * frame may differ.
 */
#include "resource_checks.h"
#include "pixel_colours.h"
#include "tests/wine_support/window_text.h"
#include "winkit/window.h"

#include <gtest/gtest.h>

#include <string>

namespace vx::test {

namespace {

// The null module is the executable, so every lookup uses the resources linked into the test
// program itself.
HINSTANCE ThisProgram() {
    return GetModuleHandleA(nullptr);
}

// TRUE on WM_INITDIALOG lets the dialog manager set the default focus; every other message returns
// FALSE and gets default handling.
INT_PTR CALLBACK InertDialogProc(HWND, UINT message, WPARAM, LPARAM) {
    return message == WM_INITDIALOG ? TRUE : FALSE;
}

// The style bits a template sets for a control that the checks compare.
constexpr DWORD kComparedControlStyle = 0xFFFF | WS_VISIBLE | WS_DISABLED | WS_TABSTOP;

// Position and size are converted separately, as the dialog manager places controls.
RECT DluToPixels(HWND dialog, const RECT& dlu) {
    RECT r = dlu;  // left, top, width, height
    // MapDialogRect maps each field independently. The grid's {7, 7, 174, 201} becomes {14, 14,
    // 348, 402}, and the return turns that into the corners (14, 14)-(362, 416).
    MapDialogRect(dialog, &r);
    return {r.left, r.top, r.left + r.right, r.top + r.bottom};
}

::testing::AssertionResult SameRect(const RECT& actual, const RECT& expected) {
    // EqualRect compares all four edges, so a shift and a size change fail alike; the message
    // prints both rectangles.
    if (EqualRect(&actual, &expected))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "rectangle (" << actual.left << "," << actual.top << ")-(" << actual.right << ","
           << actual.bottom << "), expected (" << expected.left << "," << expected.top << ")-("
           << expected.right << "," << expected.bottom << ")";
}

void ExpectControlMatches(HWND dialog, HWND control, const ExpectedControl& want) {
    SCOPED_TRACE("control " + std::to_string(want.id));
    // Template IDs are 16-bit, so only the low word is compared; -1 then matches 0xFFFF.
    EXPECT_EQ(GetDlgCtrlID(control) & 0xFFFF, want.id & 0xFFFF);
    // Class names are compared case-insensitively, so "Button" matches however the platform spells
    // it.
    EXPECT_STRCASEEQ(ClassNameOf(control).c_str(), want.className);
    if (want.text) {
        EXPECT_EQ(WindowText(control), want.text);
    }
    const DWORD style = static_cast<DWORD>(GetWindowLongA(control, GWL_STYLE));
    // Only the compared bits count: WS_CHILD and other bits outside kComparedControlStyle never
    // cause a failure.
    EXPECT_EQ(style & kComparedControlStyle, want.style) << std::hex << "style 0x" << style;

    const RECT expected = DluToPixels(dialog, want.dlu);
    const RECT actual = winkit::WindowRectIn(control, dialog);
    // For controls whose size is not fixed by the template, such as an icon static, only the
    // top-left corner is compared.
    if (want.checkSize) {
        EXPECT_TRUE(SameRect(actual, expected));
    } else {
        EXPECT_EQ(actual.left, expected.left);
        EXPECT_EQ(actual.top, expected.top);
    }
}

constexpr int kFrameWidth = 100;
constexpr int kFrameHeight = 104;
// The field covers columns 2..97 and rows 18..87, which is 96 x 70 pixels.
constexpr RECT kPictureField{2, 18, 98, 88};  // right and bottom exclusive
constexpr int kCornerMark = 14;  // the corner marks stay within 14 columns of each side
// A click repaints the cell's frame area, frame rows 9..94: the marks stay within it,
// near the field's corners, so a click shows them whole.
constexpr int kRepaintedTop = 9;
constexpr int kRepaintedBottom = 95;  // exclusive

// A pixel lies in a corner when it is within 14 columns of the left or right edge and in rows
// 9..31 or 74..94. For example, (5, 20) is in a corner; (50, 20) is not (no side); (5, 50) is not
// (between the bands).
bool InCorner(int x, int y) {
    const bool left = x < kCornerMark, right = x >= kFrameWidth - kCornerMark;
    const bool top = y >= kRepaintedTop && y < kPictureField.top + kCornerMark;
    const bool bottom = y >= kPictureField.bottom - kCornerMark && y < kRepaintedBottom;
    return (left || right) && (top || bottom);
}

// Quadrant numbers: 0 top-left, 1 top-right, 2 bottom-left, 3 bottom-right, split at column 50 and
// row 52; (90, 80) gives 1 + 2 = 3.
int CornerIndex(int x, int y) {
    return (x < kFrameWidth / 2 ? 0 : 1) + (y < kFrameHeight / 2 ? 0 : 2);
}

}  // namespace

const std::vector<ExpectedBitmap>& ButtonBitmapsOfBothBrowsers() {
    // Built once on first use and returned by reference; the names carry the suffixes U, D, F and,
    // for some, X, each at its button's drawn size.
    static const std::vector<ExpectedBitmap> table = {
        {"EXITU", 111, 29},    {"EXITD", 111, 29},    {"EXITF", 111, 29},    {"ACQUIREU", 111, 29},
        {"ACQUIRED", 111, 29}, {"ACQUIREF", 111, 29}, {"DELETEU", 111, 29},  {"DELETED", 111, 29},
        {"DELETEF", 111, 29},  {"FROMDSCU", 50, 48},  {"FROMDSCD", 50, 48},  {"FROMDSCF", 50, 48},
        {"FROMDSCX", 50, 48},  {"FROMFILEU", 50, 48}, {"FROMFILED", 50, 48}, {"FROMFILEF", 50, 48},
        {"TIPDSCU", 55, 46},   {"TIPDSCD", 55, 46},   {"TIPDSCF", 55, 46},   {"TIPDSCX", 55, 46},
        {"TIPFILEU", 95, 46},  {"TIPFILED", 95, 46},  {"TIPFILEF", 95, 46},  {"TIPFILEX", 95, 46},
        {"USBU", 48, 24},      {"USBD", 48, 24},      {"USBF", 48, 24},      {"SELECTU", 111, 29},
        {"SELECTD", 111, 29},  {"SELECTF", 111, 29},  {"PREVU", 24, 24},     {"PREVD", 24, 24},
        {"PREVF", 24, 24},     {"PREVX", 24, 24},     {"NEXTU", 24, 24},     {"NEXTD", 24, 24},
        {"NEXTF", 24, 24},     {"NEXTX", 24, 24},
    };
    return table;
}

void ExpectGridArea(int dialogId, int gridId) {
    TemplateDialog dialog(dialogId);
    ASSERT_NE(dialog.hwnd(), nullptr);
    const RECT grid = ClientRectOf(dialog.hwnd(), gridId);
    EXPECT_EQ(grid.left, 14);
    EXPECT_EQ(grid.top, 14);
    // 348 x 402 pixels is the template's 174 x 201 dialog units at two pixels per unit under the
    // system font these tests run with.
    EXPECT_EQ(grid.right - grid.left, 348);
    EXPECT_EQ(grid.bottom - grid.top, 402);
}

void ExpectCellFrames(int plainId, int selectedId) {
    // Both frames must be stored the same way; a positive biHeight of 104 means bottom-up rows.
    for (int id : {plainId, selectedId}) {
        SCOPED_TRACE("frame " + std::to_string(id));
        // A missing or short resource comes back as a zeroed header, which fails every check
        // below.
        const BITMAPINFOHEADER stored = StoredBitmapHeader(id);
        EXPECT_EQ(stored.biWidth, kFrameWidth);
        EXPECT_EQ(stored.biHeight, kFrameHeight);
        EXPECT_EQ(stored.biBitCount, 8);
        EXPECT_EQ(stored.biCompression, static_cast<DWORD>(BI_RGB));
    }
    const auto plain = BitmapPixels(plainId, kFrameWidth, kFrameHeight);
    const auto selected = BitmapPixels(selectedId, kFrameWidth, kFrameHeight);
    // An empty vector means the bitmap did not load or read; the asserts stop here before
    // indexing.
    ASSERT_FALSE(plain.empty());
    ASSERT_FALSE(selected.empty());

    // The thumbnails are drawn over the field: grey wherever one can sit.
    for (int y = kPictureField.top; y < kPictureField.bottom; ++y) {
        for (int x = kPictureField.left; x < kPictureField.right; ++x) {
            const std::uint32_t rgb = plain[static_cast<size_t>(y) * kFrameWidth + x];
            // ASSERT stops at the first non-grey pixel, instead of reporting thousands of
            // failures.
            ASSERT_TRUE(IsFieldGrey(rgb))
                << "not grey at " << x << "," << y << std::hex << ": 0x" << rgb;
        }
    }

    // Every pixel where the frames differ must lie in a corner band and be yellow, and each of the
    // four quadrants needs at least one such pixel.
    bool markedCorner[4] = {};
    for (int y = 0; y < kFrameHeight; ++y) {
        for (int x = 0; x < kFrameWidth; ++x) {
            const size_t at = static_cast<size_t>(y) * kFrameWidth + x;
            if (plain[at] == selected[at])
                continue;
            ASSERT_TRUE(InCorner(x, y)) << "frames differ at " << x << "," << y;
            EXPECT_TRUE(IsYellow(selected[at])) << std::hex << "mark colour 0x" << selected[at];
            markedCorner[CornerIndex(x, y)] = true;
        }
    }
    for (int corner = 0; corner < 4; ++corner)
        EXPECT_TRUE(markedCorner[corner]) << "no mark in corner " << corner;
}

SIZE LoadedBitmapSize(const char* name) {
    // A string name, unlike MAKEINTRESOURCEA, looks the bitmap up by its resource name.
    HBITMAP bitmap = LoadBitmapA(ThisProgram(), name);
    if (!bitmap)
        return {0, 0};
    BITMAP info{};
    GetObjectA(bitmap, sizeof info, &info);
    // Only the size is kept, so the bitmap is freed at once.
    DeleteObject(bitmap);
    return {info.bmWidth, info.bmHeight};
}

BITMAPINFOHEADER StoredBitmapHeader(int id) {
    BITMAPINFOHEADER header{};
    // Type 2 is RT_BITMAP. Its data starts with the BITMAPINFOHEADER and has no file header, so
    // copying the first 40 bytes gives the header as stored.
    HRSRC found = FindResourceA(ThisProgram(), MAKEINTRESOURCEA(id), MAKEINTRESOURCEA(2));
    if (!found || SizeofResource(ThisProgram(), found) < sizeof header)
        return header;
    const void* bytes = LockResource(LoadResource(ThisProgram(), found));
    if (bytes)
        memcpy(&header, bytes, sizeof header);
    return header;
}

std::vector<std::uint32_t> BitmapPixels(int id, int width, int height) {
    std::vector<std::uint32_t> pixels(static_cast<size_t>(width) * height);
    HBITMAP bitmap = LoadBitmapA(ThisProgram(), MAKEINTRESOURCEA(id));
    // Returns an empty vector, not the zero-filled buffer, so callers can tell a load failure
    // apart.
    if (!bitmap)
        return {};
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    // A negative height asks GetDIBits for top-down rows and converts to 32 bits whatever the
    // stored depth.
    info.bmiHeader.biHeight = -height;  // top row first
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    // The screen DC only provides the device context that GetDIBits needs; the bitmap is never
    // selected into it.
    HDC screen = GetDC(nullptr);
    const int rows = GetDIBits(screen, bitmap, 0, height, pixels.data(), &info, DIB_RGB_COLORS);
    ReleaseDC(nullptr, screen);
    DeleteObject(bitmap);
    // Fewer rows than requested counts as a failure.
    if (rows != height)
        return {};
    // Clears the top byte, which is not colour, so values compare as 0x00RRGGBB.
    for (auto& pixel : pixels)
        pixel &= 0xFFFFFF;
    return pixels;
}

// A null handle on failure is left for callers to assert on through hwnd().
TemplateDialog::TemplateDialog(int templateId)
    : hwnd_(CreateDialogParamA(ThisProgram(), MAKEINTRESOURCEA(templateId), nullptr,
                               InertDialogProc, 0)) {}

TemplateDialog::~TemplateDialog() {
    // Only a window that was created is destroyed.
    if (hwnd_)
        DestroyWindow(hwnd_);
}

RECT ClientRectOf(HWND dialog, int controlId) {
    HWND control = GetDlgItem(dialog, controlId);
    // A missing control yields an all-zero rectangle, which fails any position or size
    // expectation.
    return control ? winkit::WindowRectIn(control, dialog) : RECT{};
}

void ExpectDialogMatches(const ExpectedDialog& want) {
    SCOPED_TRACE("template " + std::to_string(want.templateId));
    TemplateDialog dialog(want.templateId);
    HWND hwnd = dialog.hwnd();
    // GetLastError is reported because a template that fails to load leaves no other clue.
    ASSERT_NE(hwnd, nullptr) << "error " << GetLastError();

    EXPECT_EQ(WindowText(hwnd), want.caption);
    const DWORD style = static_cast<DWORD>(GetWindowLongA(hwnd, GWL_STYLE));
    // Every styleOn bit must be set and, on the next line, every styleOff bit clear; all other
    // bits are ignored.
    EXPECT_EQ(style & want.styleOn, want.styleOn) << std::hex << "style 0x" << style;
    EXPECT_EQ(style & want.styleOff, 0u) << std::hex << "style 0x" << style;
    const DWORD exStyle = static_cast<DWORD>(GetWindowLongA(hwnd, GWL_EXSTYLE));
    EXPECT_EQ(exStyle & want.exStyleOn, want.exStyleOn) << std::hex << "ex style 0x" << exStyle;

    RECT client{};
    GetClientRect(hwnd, &client);
    // The client area must be exactly the template size mapped through the dialog's own units, for
    // example 270 x 222 units for the browser.
    EXPECT_TRUE(SameRect(client, DluToPixels(hwnd, {0, 0, want.widthDlu, want.heightDlu})));

    std::vector<HWND> children;
    // A dialog's controls follow in the order the template creates them, so index i lines up with
    // the i-th expected control.
    for (HWND child = GetWindow(hwnd, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        children.push_back(child);
    // The count is asserted first, so the pairwise comparison never indexes past either list.
    ASSERT_EQ(children.size(), want.controls.size());
    for (size_t i = 0; i < children.size(); ++i)
        ExpectControlMatches(hwnd, children[i], want.controls[i]);
}

}  // namespace vx::test
