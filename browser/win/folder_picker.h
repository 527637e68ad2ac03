#pragma once
// The shell's folder browser, opened on an initial folder, showing the current
// selection (shortened) as its status line. Browse answers 1 when the user confirmed
// a file-system folder, 2 otherwise.

#include <windows.h>

#include <shlobj.h>

#include <string>

class CFolderPicker {
  public:
    static constexpr int kConfirmed = 1;
    static constexpr int kCancelled = 2;

    CFolderPicker(const char* initialFolder, UINT extraFlags, HWND owner);
    virtual ~CFolderPicker() = default;
    CFolderPicker(const CFolderPicker&) = delete;
    CFolderPicker& operator=(const CFolderPicker&) = delete;

    virtual int Browse();
    std::string selectedFolder() const { return selected_; }

  protected:
    virtual void OnInitialized();
    virtual void OnSelChanged(LPCITEMIDLIST item);
    virtual void OnBrowseMessage(HWND window, UINT message, LPARAM parameter);

  private:
    static int CALLBACK Callback(HWND window, UINT message, LPARAM parameter, LPARAM data);
    void SetStatus(const std::string& path);

    BROWSEINFOA browse_{};
    std::string initial_;
    std::string selected_;
    char displayName_[MAX_PATH] = {};
    char pathBuffer_[MAX_PATH] = {};
    HWND browser_ = nullptr;
};
