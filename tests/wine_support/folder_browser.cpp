#include "tests/wine_support/folder_browser.h"

#include <shlobj.h>

#include <cstring>
#include <string_view>

namespace vx::test {
namespace {

thread_local ThreadFolderBrowserAnswerer* activeBrowserAnswerer = nullptr;
constexpr int kStatusId = 0x3743;
// Ticks of 40 ms: how long a selection may take to show before the browser is
// confirmed anyway, and how often it is posted again meanwhile.
constexpr int kSelectionWaitTicks = 125;
constexpr int kRepostTicks = 10;

}  // namespace

bool IsFolderBrowser(HWND window) {
    char cls[16] = {};
    char caption[64] = {};
    GetClassNameA(window, cls, sizeof cls);
    GetWindowTextA(window, caption, sizeof caption);
    return std::strcmp(cls, "#32770") == 0 && std::strcmp(caption, "Browse for Folder") == 0 &&
           IsWindowVisible(window);
}

ThreadFolderBrowserAnswerer::ThreadFolderBrowserAnswerer(std::string folder)
    : folder_(std::move(folder)) {
    activeBrowserAnswerer = this;
    timer_ = SetTimer(nullptr, 0, 40, &ThreadFolderBrowserAnswerer::Tick);
}

ThreadFolderBrowserAnswerer::~ThreadFolderBrowserAnswerer() {
    KillTimer(nullptr, timer_);
    if (activeBrowserAnswerer == this)
        activeBrowserAnswerer = nullptr;
}

void CALLBACK ThreadFolderBrowserAnswerer::Tick(HWND, UINT, UINT_PTR, DWORD) {
    if (activeBrowserAnswerer != nullptr)
        EnumThreadWindows(GetCurrentThreadId(), &ThreadFolderBrowserAnswerer::Visit,
                          reinterpret_cast<LPARAM>(activeBrowserAnswerer));
}

BOOL CALLBACK ThreadFolderBrowserAnswerer::Visit(HWND window, LPARAM self) {
    if (!IsFolderBrowser(window))
        return TRUE;
    reinterpret_cast<ThreadFolderBrowserAnswerer*>(self)->Step(window);
    return FALSE;
}

// The status line names the folder: whole, or its beginning followed by "..." when
// the folder is too long for it.
bool StatusNames(const std::string& status, const std::string& folder) {
    if (status == folder)
        return true;
    constexpr std::string_view kCut = "...";
    if (status.size() <= kCut.size() || !status.ends_with(kCut))
        return false;
    return folder.starts_with(std::string_view(status).substr(0, status.size() - kCut.size()));
}

// One step a tick: select, then confirm once the status line names the folder (the
// shell may take longer than a tick to open the folder's branch of its tree, and a
// confirmation before that returns whatever was selected then; a selection that did
// not take is posted again); or cancel at once.
void ThreadFolderBrowserAnswerer::Step(HWND browser) {
    if (browser != current_) {
        current_ = browser;
        stage_ = 0;
        waited_ = 0;
        owner_ = GetWindow(browser, GW_OWNER);
    }
    char status[MAX_PATH] = {};
    GetDlgItemTextA(browser, kStatusId, status, sizeof status);
    statusText_ = status;
    if (folder_.empty()) {
        if (stage_ == 0) {
            ++answered_;
            PostMessageA(browser, WM_COMMAND, IDCANCEL, 0);
        }
        stage_ = 2;
        return;
    }
    if (stage_ == 0) {
        PostMessageA(browser, BFFM_SETSELECTIONA, TRUE, reinterpret_cast<LPARAM>(folder_.c_str()));
        stage_ = 1;
    } else if (stage_ == 1) {
        ++waited_;
        if (!StatusNames(statusText_, folder_) && waited_ < kSelectionWaitTicks) {
            if (waited_ % kRepostTicks == 0)
                PostMessageA(browser, BFFM_SETSELECTIONA, TRUE,
                             reinterpret_cast<LPARAM>(folder_.c_str()));
            return;
        }
        ++answered_;
        PostMessageA(browser, WM_COMMAND, IDOK, 0);
        stage_ = 2;
    }
}

}  // namespace vx::test
