/*
 * Win32 dialog hosting the portable vx::Browser: it owns the platform services the browser is
 * built on (still-image system, serial ports, clock, files, global-heap memory) and passes itself
 * as the view. Mouse clicks and button commands go to the browser, and painting draws the grid the
 * browser lays out. As a BrowserView it maps the browser's requests onto window calls: message
 * boxes, enabling and repainting controls, invalidation, a nested wait cursor, a progress window
 * and the shell folder picker. OnInitDialog prepares buttons and frames before the browser starts,
 * and OnDestroy tells the browser before releasing them.
 */
#include "browser/win/browser_dialog.h"

#include <windowsx.h>

#include "browser/win/folder_picker.h"
#include "browser/win/global_block_memory.h"
#include "browser/win/progress_dialog.h"
#include "winkit/message_box.h"

namespace {

constexpr COLORREF kLabelColour = RGB(0, 225, 0);
constexpr int kLabelHeight = 16;
constexpr int kLabelWeight = 600;

RECT ToRect(const vx::Rect& r) {
    return RECT{r.left, r.top, r.right, r.bottom};
}

}  // namespace

// Member order matters: config_ and the services are declared before browser_, so they exist when
// it is built from them; config_ is a reference, so the configuration must outlive the dialog.
BrowserDialog::BrowserDialog(const vx::BrowserConfig& config, HINSTANCE resources)
    : winkit::Dialog(resources, config.dialogTemplate),
      config_(config),
      stillImage_(resources),
      browser_(config, vx::BrowserPlatform{.stillImage = stillImage_,
                                           .serialPorts = &serialPorts_,
                                           .clock = clock_,
                                           .view = *this,
                                           .files = files_,
                                           .handOutMemory = vx::GlobalBlockMemory()}) {}

BrowserDialog::~BrowserDialog() = default;

// The program's own steps come first, then the page buttons, the bitmap buttons and the frame
// bitmaps, and the browser is started only after all of them.
bool BrowserDialog::OnInitDialog() {
    InitProgramParts();
    browser_.UpdatePageButtons();
    BindButtons();
    EnableControl(config_.controls.tipDsc, false);
    EnableControl(config_.controls.tipFile, false);
    LoadFrames();
    browser_.StartUp();
    return true;
}

void BrowserDialog::BindButtons() {
    // slot advances only when Bind succeeds, so a failed id's slot is reused by the next id; a
    // zero id ends the list and ids past the 15 slots are ignored.
    std::size_t slot = 0;
    for (int id : config_.buttons) {
        if (id == 0 || slot >= buttons_.size())
            break;
        buttons_[slot] = winkit::BitmapButton();
        if (buttons_[slot].Bind(handle(), id, resources()))
            ++slot;
    }
}

void BrowserDialog::LoadFrames() {
    // frameMetrics_ stays zeroed when the bitmap fails to load, so Paint then blits frames of zero
    // size.
    frame_.Reset(LoadBitmapA(resources(), MAKEINTRESOURCEA(config_.frameBitmap)));
    frameMetrics_ = BITMAP{};
    if (frame_)
        GetObjectA(frame_.get(), sizeof frameMetrics_, &frameMetrics_);
    // No metrics are read for the selected frame: Paint draws it with the normal frame's width and
    // height.
    frameSelected_.Reset(LoadBitmapA(resources(), MAKEINTRESOURCEA(config_.selectedFrameBitmap)));
}

void BrowserDialog::OnDestroy() {
    // The browser is told first, while the window, bitmaps and buttons still exist.
    browser_.WindowDestroyed();
    frame_.Reset();
    frameSelected_.Reset();
    for (winkit::BitmapButton& button : buttons_)
        button = winkit::BitmapButton();
}

bool BrowserDialog::OnCommand(int id, int code) {
    // Only clicks reach the browser; other notifications, and commands the browser does not run,
    // answer false.
    return code == BN_CLICKED && browser_.RunCommand(id);
}

bool BrowserDialog::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    switch (message) {
        // Answering TRUE tells Windows the background was erased, after filling it black.
        case WM_ERASEBKGND:
            EraseBackground(reinterpret_cast<HDC>(wParam));
            result = TRUE;
            return true;
        case WM_PAINT:
            Paint();
            return true;
        case WM_LBUTTONDOWN:
            // Coordinates are the signed client-area values from lParam; the Control and Shift
            // states come from the wParam flags.
            browser_.ButtonDown(
                {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)},
                {.control = (wParam & MK_CONTROL) != 0, .shift = (wParam & MK_SHIFT) != 0});
            return false;
        case WM_LBUTTONUP:
            browser_.ButtonUp({GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
            return false;
        case WM_DRAWITEM: {
            const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
            // Only a bound button's item is drawn here; unbound slots have a null handle and are
            // skipped, and any other owner-drawn item answers false.
            for (const winkit::BitmapButton& button : buttons_) {
                if (button.handle() != nullptr && button.handle() == item->hwndItem) {
                    button.Draw(*item);
                    result = TRUE;
                    return true;
                }
            }
            return false;
        }
        case WM_DESTROY:
            OnDestroy();
            return false;
        default:
            return false;
    }
}

void BrowserDialog::EraseBackground(HDC dc) {
    const RECT area = winkit::WindowRectIn(handle(), handle());
    winkit::Brush black(CreateSolidBrush(RGB(0, 0, 0)));
    FillRect(dc, &area, black.get());
}

void BrowserDialog::Paint() {
    winkit::PaintDc paint(handle());
    HDC dc = paint.get();
    if (IsIconic(handle()))
        PaintMinimised(dc);
    // The grid frame control's rectangle positions the frames; without that control an empty
    // rectangle is used.
    const vx::Rect grid = GridArea();
    const vx::GridLayout cells = browser_.LayoutGrid();
    {
        winkit::MemoryDc memory(dc);
        winkit::Selection remembered(memory.get(), frame_.get());
        // Each of the kGridCells frames is copied from the memory DC to its FrameOrigin, picking
        // the selected or normal bitmap per cell with the normal frame's size.
        for (int i = 0; i < vx::kGridCells; ++i) {
            const vx::GridCell& cell = cells[static_cast<std::size_t>(i)];
            SelectObject(memory.get(), cell.selectedFrame ? frameSelected_.get() : frame_.get());
            const vx::Point at = vx::FrameOrigin({grid.left, grid.top}, i, frameMetrics_.bmWidth,
                                                 frameMetrics_.bmHeight);
            BitBlt(dc, at.x, at.y, frameMetrics_.bmWidth, frameMetrics_.bmHeight, memory.get(), 0,
                   0, SRCCOPY);
        }
    }
    // Labels and thumbnails are drawn only when the first cell is filled, and the loop stops at
    // the first empty cell, so filled cells must come first.
    if (cells[0].filled) {
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, kLabelColour);
        // One 16-pixel, weight-600 font in the default face is created per paint and used for
        // every label.
        winkit::Font font(CreateFontA(kLabelHeight, 0, 0, 0, kLabelWeight, FALSE, FALSE, FALSE,
                                      DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                                      DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, nullptr));
        winkit::Selection selectedFont(dc, font.get());
        for (int i = 0; i < vx::kGridCells; ++i) {
            const vx::GridCell& cell = cells[static_cast<std::size_t>(i)];
            if (!cell.filled)
                break;
            const vx::Point point = vx::kGridPoints[static_cast<std::size_t>(i)];
            // A cell without a thumbnail still gets its label.
            if (const vx::DibImage* thumbnail = cell.thumbnail) {
                const std::int32_t w = thumbnail->width();
                const std::int32_t h = thumbnail->height();
                const vx::Point at = vx::ThumbOrigin(i, w, h);
                SetDIBitsToDevice(dc, at.x, at.y, static_cast<DWORD>(w), static_cast<DWORD>(h), 0,
                                  0, 0, static_cast<UINT>(h), thumbnail->pixels(),
                                  reinterpret_cast<const BITMAPINFO*>(thumbnail->bytes().data()),
                                  DIB_RGB_COLORS);
            }
            TextOutA(dc, point.x + vx::kLabelOffset.x, point.y + vx::kLabelOffset.y,
                     cell.label.c_str(), static_cast<int>(cell.label.size()));
        }
    }
    // Called after all drawing, with the same layout that was painted.
    browser_.GridPainted(cells);
    // The serial button's pushed look is set on every paint to match the link mode, only when the
    // configuration has a serial button.
    if (config_.commands.serial != 0)
        SetSerialButtonPushed(browser_.linkMode() == vx::LinkMode::Serial);
}

// --- vx::BrowserView -------------------------------------------------------------

void BrowserDialog::ShowMessage(const std::string& text) {
    winkit::ShowMessage(text.c_str(), MB_OK);
}

bool BrowserDialog::AskYesNo(const std::string& text, Icon icon) {
    // No is the default button, so Enter does not confirm; only Exclamation adds an icon, and any
    // other value shows none.
    UINT type = MB_YESNO | MB_DEFBUTTON2;
    if (icon == Icon::Exclamation)
        type |= MB_ICONEXCLAMATION;
    return winkit::ShowMessage(text.c_str(), type) == IDYES;
}

void BrowserDialog::SetSerialButtonPushed(bool pushed) {
    if (HWND button = Item(config_.commands.serial))
        SendMessageA(button, BM_SETSTATE, pushed ? TRUE : FALSE, 0);
}

void BrowserDialog::RepaintControl(int id) {
    HWND control = Item(id);
    if (control == nullptr)
        return;
    // Invalidates the dialog over the control's rectangle with erasing, so the background behind
    // the button is redrawn too.
    const RECT area = winkit::WindowRectIn(control, handle());
    InvalidateRect(handle(), &area, TRUE);
}

void BrowserDialog::RepaintSerialButton() {
    RepaintControl(config_.commands.serial);
}

void BrowserDialog::RepaintUsbButton() {
    RepaintControl(config_.commands.usb);
}

void BrowserDialog::EnableControl(int id, bool enable) {
    if (HWND control = Item(id))
        EnableWindow(control, enable ? TRUE : FALSE);
}

void BrowserDialog::ShowControl(int id, bool show) {
    if (HWND control = Item(id))
        ShowWindow(control, show ? SW_SHOWNORMAL : SW_HIDE);
}

void BrowserDialog::Invalidate(const vx::Rect& area, bool erase) {
    // After the window is gone exists() is false and the request does nothing.
    if (!exists())
        return;
    const RECT r = ToRect(area);
    InvalidateRect(handle(), &r, erase ? TRUE : FALSE);
}

void BrowserDialog::InvalidateAll(bool erase) {
    if (exists())
        InvalidateRect(handle(), nullptr, erase ? TRUE : FALSE);
}

void BrowserDialog::Validate(const vx::Rect& area) {
    if (!exists())
        return;
    const RECT r = ToRect(area);
    ValidateRect(handle(), &r);
}

void BrowserDialog::UpdateNow() {
    if (exists())
        UpdateWindow(handle());
}

vx::Rect BrowserDialog::GridArea() const {
    HWND frame = Item(config_.controls.gridArea);
    if (frame == nullptr)
        return {};
    const RECT area = winkit::WindowRectIn(frame, handle());
    return {area.left, area.top, area.right, area.bottom};
}

void BrowserDialog::BeginWaitCursor() {
    // The wait cursor is set on every call, but only the outermost call records the cursor to
    // restore.
    HCURSOR previous = SetCursor(LoadCursorA(nullptr, MAKEINTRESOURCEA(32514)));  // IDC_WAIT
    if (waitDepth_++ == 0)
        cursorBeforeWait_ = previous;
}

void BrowserDialog::EndWaitCursor() {
    // Unmatched calls are ignored; the last matching call restores the saved cursor, or a stock
    // system cursor when none was saved. Example: Begin, Begin, End keeps the wait cursor, and a
    // second End restores.
    if (waitDepth_ > 0 && --waitDepth_ == 0)
        SetCursor(cursorBeforeWait_ != nullptr ? cursorBeforeWait_
                                               : LoadCursorA(nullptr, MAKEINTRESOURCEA(32512)));
}

std::unique_ptr<vx::Progress> BrowserDialog::CreateProgress() {
    // The progress window creates itself modeless and hidden in its constructor; the caller owns
    // it through the returned pointer.
    return std::make_unique<CProgDLg>(resources(), config_.progress);
}

std::optional<std::string> BrowserDialog::PickFolder() {
    // Opens on an empty initial folder, with no owner window and no extra flags; the answer is the
    // confirmed folder, or nothing on cancel.
    CFolderPicker picker("", 0, nullptr);
    if (picker.Browse() != CFolderPicker::kConfirmed)
        return std::nullopt;
    return picker.selectedFolder();
}
