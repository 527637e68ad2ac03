/*
 * Watches the calling thread's messages, a folder's file removals and the screen's pixels for the
 * picker's command tests. Two WH_CALLWNDPROC hooks see messages before the target window procedure
 * gets them: one samples a value when a message box starts, the other runs an action once at the
 * first progress text. The hooks find their state in file-scope globals, so only one object of
 * each hook kind may live at a time. RemovedFiles runs a watcher thread that fills a mutex-guarded
 * name list until Stop signals an event. SelectedCells and LabelMismatches compare screenshot
 * pixels with a library bitmap and with text drawn here.
 */
#include "tests/picker_wine_commands/commands_host.h"

#include <algorithm>
#include <chrono>
#include <cstring>

#include "catalogue/make_thumbnail.h"
#include "jpeg/jpeg_decoder.h"
#include "tests/picker_wine/picker_host.h"
#include "tests/wine_support/browser_grid.h"
#include "tests/wine_support/files.h"
#include "tests/wine_support/temp_folder.h"

namespace vx::test {
namespace {

// The 32-character buffer truncates longer class names, which then never compare equal.
bool IsClass(HWND window, const char* name) {
    char cls[32] = {};
    GetClassNameA(window, cls, sizeof cls);
    return std::strcmp(cls, name) == 0;
}

// A message box is a dialog with the static text 0xFFFF and without the folder
// browser's tree.
bool IsMessageBox(HWND window) {
    return IsClass(window, "#32770") && GetDlgItem(window, 0xFFFF) != nullptr &&
           GetDlgItem(window, 0x3741) == nullptr;
}

// Both the control's id and its parent's caption must match; a caption of 32 or more characters is
// cut and fails the comparison.
bool IsProgressText(HWND control) {
    char caption[32] = {};
    GetWindowTextA(GetParent(control), caption, sizeof caption);
    return GetDlgCtrlID(control) == 1008 && std::strcmp(caption, "Downloading...") == 0;
}

// One hook of each kind at a time, so the hook procedures find their state here.
std::function<std::size_t()> g_sample;
// The samples outlive each BoxMoments and are cleared only when the next one is constructed.
std::vector<std::size_t> g_samples;
std::function<void()> g_action;

// Only sent messages pass here; WM_INITDIALOG is sent, so the sample is taken before the dialog
// procedure runs and before any answer is possible.
LRESULT CALLBACK WatchBoxes(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HC_ACTION) {
        const auto* call = reinterpret_cast<const CWPSTRUCT*>(lParam);
        if (call->message == WM_INITDIALOG && IsMessageBox(call->hwnd) && g_sample)
            g_samples.push_back(g_sample());
    }
    // Passing the message on keeps other hooks of this thread working.
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

LRESULT CALLBACK WatchProgressText(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HC_ACTION) {
        const auto* call = reinterpret_cast<const CWPSTRUCT*>(lParam);
        // The action is moved out and cleared before it runs, so it fires once and a WM_SETTEXT it
        // causes itself cannot start it again.
        if (call->message == WM_SETTEXT && g_action && IsProgressText(call->hwnd)) {
            std::function<void()> action = std::move(g_action);
            g_action = nullptr;
            action();
        }
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

// The label area in pixels, used both for drawing the expected label and for reading the
// screenshot.
constexpr int kLabelWidth = 118;
constexpr int kLabelHeight = 16;

}  // namespace

// Replaces any earlier sampler and drops its values; if the hook cannot be set, hook_ stays null
// and no value is ever recorded.
BoxMoments::BoxMoments(std::function<std::size_t()> sample) {
    g_sample = std::move(sample);
    g_samples.clear();
    hook_ = SetWindowsHookExA(WH_CALLWNDPROC, &WatchBoxes, nullptr, GetCurrentThreadId());
}

// Unhooking first means the hook procedure cannot run while the sampler is being cleared.
BoxMoments::~BoxMoments() {
    if (hook_ != nullptr)
        UnhookWindowsHookEx(hook_);
    g_sample = nullptr;
}

const std::vector<std::size_t>& BoxMoments::values() const {
    return g_samples;
}

AtFirstProgressText::AtFirstProgressText(std::function<void()> action) {
    g_action = std::move(action);
    hook_ = SetWindowsHookExA(WH_CALLWNDPROC, &WatchProgressText, nullptr, GetCurrentThreadId());
}

AtFirstProgressText::~AtFirstProgressText() {
    if (hook_ != nullptr)
        UnhookWindowsHookEx(hook_);
    g_action = nullptr;
}

// FILE_FLAG_BACKUP_SEMANTICS is what lets a directory be opened; full sharing lets the code under
// test still delete inside it, and the overlapped flag lets Watch wait on the stop event too.
// Without a folder handle no thread starts and Stop returns an empty list.
RemovedFiles::RemovedFiles(const std::string& folder) {
    folder_ = CreateFileA(
        folder.c_str(), FILE_LIST_DIRECTORY, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
        nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OVERLAPPED, nullptr);
    stop_ = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    if (folder_ != INVALID_HANDLE_VALUE)
        watcher_ = std::thread([this] { Watch(); });
}

// Stop with zero expected removals returns from its wait at once; the thread must be joined before
// the handles it uses are closed.
RemovedFiles::~RemovedFiles() {
    Stop();
    if (folder_ != INVALID_HANDLE_VALUE)
        CloseHandle(folder_);
    CloseHandle(stop_);
}

// If fewer than `expected` names arrive, the full five seconds pass and the shorter list is
// returned; for example expected 6 with 4 reported gives those 4. Later calls skip the wait
// because the thread is already joined.
std::vector<std::string> RemovedFiles::Stop(std::size_t expected) {
    if (watcher_.joinable()) {
        {
            // Reports of the last removals may still be on their way.
            std::unique_lock lock(mutex_);
            reported_.wait_for(lock, std::chrono::seconds(5),
                               [&] { return names_.size() >= expected; });
        }
        SetEvent(stop_);
        watcher_.join();
    }
    std::lock_guard lock(mutex_);
    return names_;
}

// The buffer is DWORD-aligned because the notification records it holds start with DWORD fields;
// the watch covers this folder only, not its subfolders.
void RemovedFiles::Watch() {
    alignas(DWORD) char buffer[16384];
    OVERLAPPED overlapped{};
    overlapped.hEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    for (;;) {
        // The event is manual-reset, so each new read must start unsignalled.
        ResetEvent(overlapped.hEvent);
        if (!ReadDirectoryChangesW(folder_, buffer, sizeof buffer, FALSE,
                                   FILE_NOTIFY_CHANGE_FILE_NAME, nullptr, &overlapped, nullptr))
            break;
        const HANDLE waits[] = {overlapped.hEvent, stop_};
        // On the stop signal or a failed wait, the pending read is cancelled and given a second to
        // finish, so the system does not write to this stack's buffer after the function returns.
        if (WaitForMultipleObjects(2, waits, FALSE, INFINITE) != WAIT_OBJECT_0) {
            CancelIo(folder_);
            WaitForSingleObject(overlapped.hEvent, 1000);
            break;
        }
        DWORD bytes = 0;
        // Zero bytes on success means the changes overflowed the buffer and were discarded.
        if (!GetOverlappedResult(folder_, &overlapped, &bytes, FALSE) || bytes == 0)
            continue;
        for (DWORD at = 0;;) {
            const auto* info = reinterpret_cast<const FILE_NOTIFY_INFORMATION*>(buffer + at);
            if (info->Action == FILE_ACTION_REMOVED) {
                // FileNameLength counts bytes and the name is not terminated: 20 bytes give 10
                // characters. Output is limited to MAX_PATH-1 bytes into a zeroed buffer, so the
                // name stays terminated.
                const int wide = static_cast<int>(info->FileNameLength / sizeof(WCHAR));
                char name[MAX_PATH] = {};
                WideCharToMultiByte(CP_ACP, 0, info->FileName, wide, name, sizeof name - 1, nullptr,
                                    nullptr);
                std::lock_guard lock(mutex_);
                names_.emplace_back(name);
                // Wakes Stop so it checks the count again.
                reported_.notify_all();
            }
            if (info->NextEntryOffset == 0)
                break;
            at += info->NextEntryOffset;
        }
    }
    CloseHandle(overlapped.hEvent);
}

// Share mode 0 makes any other open of the file fail while this handle lives.
HeldFile::HeldFile(const std::string& path) {
    file_ = CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                        FILE_ATTRIBUTE_NORMAL, nullptr);
}

HeldFile::~HeldFile() {
    if (file_ != INVALID_HANDLE_VALUE)
        CloseHandle(file_);
}

SampleFolder::SampleFolder() {
    // Made from the outside in; the first folder that did not exist is the one to remove.
    std::string path;
    // For kPath the loop tries C:\WINDOWS, then C:\WINDOWS\TWAIN_32 and so on; the size check
    // skips "C:". If every folder already existed, madeFrom_ stays empty and the destructor
    // removes kPath itself.
    std::string rest = kPath;
    while (!rest.empty()) {
        // On the last segment find gives npos, substr takes the rest, and rest becomes empty,
        // which ends the loop.
        const auto slash = rest.find('\\');
        path += rest.substr(0, slash);
        rest = slash == std::string::npos ? "" : rest.substr(slash + 1);
        if (path.size() > 3 && CreateDirectoryA(path.c_str(), nullptr) && madeFrom_.empty())
            madeFrom_ = path;
        path += '\\';
    }
}

SampleFolder::~SampleFolder() {
    RemoveTree(madeFrom_.empty() ? std::string(kPath) : madeFrom_);
}

// The reference bitmap is loaded once for the process. Only cells with a thumbnail and below
// kGridCells are checked, and a cell counts as selected only if no compared pixel differs.
std::vector<int> SelectedCells(const Screenshot& shot, const std::vector<DibImage>& thumbnails) {
    static const Screenshot selected = LibraryBitmap(158);
    std::vector<int> cells;
    for (std::size_t cell = 0; cell < thumbnails.size() && cell < kGridCells; ++cell) {
        const int c = static_cast<int>(cell);
        const DibImage& t = thumbnails[cell];
        const POINT thumb = ThumbnailCorner(c, t.width(), t.height());
        const POINT frame = FrameCorner(c);
        const RECT area = CellArea(c);
        int mismatches = 0;
        for (int y = 0; y < kFrameHeight; ++y) {
            for (int x = 0; x < kFrameWidth; ++x) {
                const POINT p{frame.x + x, frame.y + y};
                const bool inThumbnail = p.x >= thumb.x && p.x < thumb.x + t.width() &&
                                         p.y >= thumb.y && p.y < thumb.y + t.height();
                // Thumbnail pixels differ from picture to picture and pixels outside the cell
                // belong to neighbours, so neither is compared.
                if (inThumbnail || !PtInRect(&area, p))
                    continue;
                if (shot.At(p.x, p.y) != selected.At(x, y))
                    ++mismatches;
            }
        }
        if (mismatches == 0)
            cells.push_back(c);
    }
    return cells;
}

int LabelMismatches(const Screenshot& shot, int cell, const std::string& label) {
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = kLabelWidth;
    // A negative height makes the rows top-down, so row y starts at y * kLabelWidth pixels.
    info.bmiHeader.biHeight = -kLabelHeight;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ oldBitmap = SelectObject(memory, bitmap);
    // A black background with TRANSPARENT mode leaves every pixel black except the glyphs, and the
    // screen must match those black pixels too.
    std::memset(bits, 0, static_cast<std::size_t>(kLabelWidth) * kLabelHeight * 4);
    HFONT font =
        CreateFontA(16, 0, 0, 0, 600, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                    CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, nullptr);
    HGDIOBJ oldFont = SelectObject(memory, font);
    SetBkMode(memory, TRANSPARENT);
    SetTextColor(memory, RGB(0, 225, 0));
    TextOutA(memory, 0, 0, label.c_str(), static_cast<int>(label.size()));
    // GDI may batch drawing; the flush writes the text into the bits before they are read.
    GdiFlush();
    const POINT p = LabelCorner(cell);
    const auto* pixels = static_cast<const std::uint8_t*>(bits);
    int mismatches = 0;
    for (int y = 0; y < kLabelHeight; ++y) {
        for (int x = 0; x < kLabelWidth; ++x) {
            // The DIB stores each pixel as blue, green, red, then an unused byte.
            const std::uint8_t* q = pixels + (y * kLabelWidth + x) * 4;
            if (shot.At(p.x + x, p.y + y) != Rgb{q[2], q[1], q[0]})
                ++mismatches;
        }
    }
    // The original objects are selected back first, because objects still selected into a DC
    // should not be deleted.
    SelectObject(memory, oldFont);
    SelectObject(memory, oldBitmap);
    DeleteObject(font);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return mismatches;
}

}  // namespace vx::test
