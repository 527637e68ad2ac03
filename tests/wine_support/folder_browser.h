#pragma once
// Plays the user at the shell's folder browser ("Browse for Folder") of the calling
// thread: while it lives, a timer of the thread finds the browser when it opens
// (inside the modal loop of the call under test), selects a folder in it and confirms,
// or cancels.

#include <windows.h>

#include <string>

namespace vx::test {

class ThreadFolderBrowserAnswerer {
  public:
    // An empty folder cancels the browser; otherwise the folder is selected, then OK
    // once the browser's status line shows it.
    explicit ThreadFolderBrowserAnswerer(std::string folder);
    ~ThreadFolderBrowserAnswerer();
    ThreadFolderBrowserAnswerer(const ThreadFolderBrowserAnswerer&) = delete;
    ThreadFolderBrowserAnswerer& operator=(const ThreadFolderBrowserAnswerer&) = delete;

    // How often a browser was seen and answered.
    int answered() const { return answered_; }
    // The owner window and the status line of the last browser seen.
    HWND owner() const { return owner_; }
    const std::string& statusText() const { return statusText_; }
    // What the last browser showed when first seen: the title above its tree, whether
    // it has a status line, and the status line's text then.
    const std::string& title() const { return title_; }
    bool hasStatusLine() const { return hasStatusLine_; }
    const std::string& firstStatusText() const { return firstStatusText_; }

  private:
    static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD);
    static BOOL CALLBACK Visit(HWND window, LPARAM self);
    void Step(HWND browser);

    std::string folder_;
    UINT_PTR timer_ = 0;
    HWND current_ = nullptr;
    int stage_ = 0;
    int answered_ = 0;
    HWND owner_ = nullptr;
    std::string statusText_;
    std::string title_;
    bool hasStatusLine_ = false;
    std::string firstStatusText_;
};

// True for the shell's folder browser window.
bool IsFolderBrowser(HWND window);

}  // namespace vx::test
