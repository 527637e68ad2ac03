/*
 * Answers a shell folder browser opened on the constructing thread. The constructor stores the
 * object in a thread-local pointer and starts a 40 ms thread timer. Each Tick, fired from whatever
 * message loop the thread runs, enumerates the thread's windows; Visit hands the first visible
 * browser to Step, which advances a per-browser stage counter. What Step reads from the browser
 * (owner, title, status line) is kept for the test to inspect after the call returns.
 */
#include "tests/wine_support/folder_browser.h"

#include <shlobj.h>

#include <cstring>

namespace vx::test {
namespace {

// Thread-local because the timer callback carries no object argument; the newest answerer on a
// thread is the one Tick uses.
thread_local ThreadFolderBrowserAnswerer* activeBrowserAnswerer = nullptr;
constexpr int kTitleId = 0x3742;
constexpr int kStatusId = 0x3743;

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
    // A timer with no window posts WM_TIMER to the thread's queue, so it fires inside the
    // browser's modal loop too.
    timer_ = SetTimer(nullptr, 0, 40, &ThreadFolderBrowserAnswerer::Tick);
}

ThreadFolderBrowserAnswerer::~ThreadFolderBrowserAnswerer() {
    KillTimer(nullptr, timer_);
    // Clears the pointer only if no later answerer has replaced it.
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
    // Stops the enumeration, so each tick handles at most one browser.
    return FALSE;
}

// True when the browser's status line shows `folder` (whole, or cut short with "...").
bool StatusShows(const std::string& status, const std::string& folder) {
    if (status.empty())
        return false;
    if (status == folder)
        return true;
    // Example: status "C:\Fol..." (9 characters) gives cut 6, so the folder must start with
    // "C:\Fol". A status shorter than 3 gives cut 0, and comparing it whole with "..." fails.
    const std::size_t cut = status.size() >= 3 ? status.size() - 3 : 0;
    return status.compare(cut, 3, "...") == 0 && folder.compare(0, cut, status, 0, cut) == 0;
}

// One step a tick: select, then confirm once the browser's callback has seen the
// selection (its status line shows it); select again now and then while it has not,
// and confirm anyway after a few seconds. Or cancel at once.
void ThreadFolderBrowserAnswerer::Step(HWND browser) {
    // A different browser window restarts the stage, so each browser gets its own
    // select-then-confirm sequence.
    if (browser != current_) {
        current_ = browser;
        stage_ = 0;
        owner_ = GetWindow(browser, GW_OWNER);
    }
    char status[MAX_PATH] = {};
    GetDlgItemTextA(browser, kStatusId, status, sizeof status);
    statusText_ = status;
    if (stage_ == 0) {
        char title[MAX_PATH] = {};
        GetDlgItemTextA(browser, kTitleId, title, sizeof title);
        title_ = title;
        const HWND statusLine = GetDlgItem(browser, kStatusId);
        hasStatusLine_ = statusLine != nullptr && IsWindowVisible(statusLine);
        // Stage 0 is this browser's first tick, before any selection was posted, so this records
        // what the browser showed on its own.
        firstStatusText_ = statusText_;
    }
    // After OK or Cancel is posted the stage stays -1 until a different window is seen.
    if (stage_ < 0)
        return;  // answered; the browser is closing
    if (folder_.empty()) {
        ++answered_;
        PostMessageA(browser, WM_COMMAND, IDCANCEL, 0);
        stage_ = -1;
        return;
    }
    constexpr int kReselectEvery = 5;
    constexpr int kGiveUpAfter = 75;
    // stage_ > 0 makes sure at least one selection was posted first. At 40 ms a tick, 75 ticks
    // confirm after about three seconds even if the status never matches.
    if (stage_ > 0 && (StatusShows(statusText_, folder_) || stage_ >= kGiveUpAfter)) {
        ++answered_;
        PostMessageA(browser, WM_COMMAND, IDOK, 0);
        stage_ = -1;
        return;
    }
    // Posts the selection at stages 0, 5, 10 and so on, about every 200 ms, while the status has
    // not caught up.
    if (stage_ % kReselectEvery == 0)
        PostMessageA(browser, BFFM_SETSELECTIONA, TRUE, reinterpret_cast<LPARAM>(folder_.c_str()));
    ++stage_;
}

}  // namespace vx::test
