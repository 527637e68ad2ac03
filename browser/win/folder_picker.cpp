/*
 * Wraps SHBrowseForFolderA: the constructor fills BROWSEINFOA with a static callback whose data is
 * this object, and Browse runs the modal browser. The callback records the browser window and
 * routes initialisation and selection changes to virtual handlers, which select the initial folder
 * and keep selected_ and the shortened status line in step. selected_ starts as the initial folder
 * and ends as the confirmed path; after a cancel it keeps the last selection seen.
 */
#include "browser/win/folder_picker.h"

#include "browser/labels.h"
#include "winkit/com_ptr.h"

CFolderPicker::CFolderPicker(const char* initialFolder, UINT extraFlags, HWND owner)
    : initial_(initialFolder != nullptr ? initialFolder : "") {
    browse_.hwndOwner = owner;
    browse_.pidlRoot = nullptr;
    browse_.pszDisplayName = displayName_;
    browse_.lpszTitle = "Current Selection";
    browse_.ulFlags = extraFlags | BIF_STATUSTEXT;
    browse_.lpfn = &CFolderPicker::Callback;
    // The object must stay at this address while Browse runs, since the callback casts lParam back
    // to it; copying is deleted for that reason.
    browse_.lParam = reinterpret_cast<LPARAM>(this);
}

int CFolderPicker::Browse() {
    selected_ = initial_;
    LPITEMIDLIST list = SHBrowseForFolderA(&browse_);
    int result = kCancelled;
    // Only the returned list counts: the display-name buffer may hold anything.
    if (list != nullptr && SHGetPathFromIDListA(list, pathBuffer_)) {
        pathBuffer_[MAX_PATH - 1] = '\0';
        selected_ = pathBuffer_;
        result = kConfirmed;
    }
    if (list != nullptr) {
        winkit::ComPtr<IMalloc> allocator;
        // The item list comes from the shell allocator and is freed even when no path could be
        // taken from it.
        if (SUCCEEDED(SHGetMalloc(allocator.Receive())) && allocator)
            allocator->Free(list);
    }
    browser_ = nullptr;
    return result;
}

int CALLBACK CFolderPicker::Callback(HWND window, UINT message, LPARAM parameter, LPARAM data) {
    reinterpret_cast<CFolderPicker*>(data)->OnBrowseMessage(window, message, parameter);
    return 0;
}

void CFolderPicker::OnBrowseMessage(HWND window, UINT message, LPARAM parameter) {
    browser_ = window;
    if (message == BFFM_INITIALIZED)
        OnInitialized();
    else if (message == BFFM_SELCHANGED)
        OnSelChanged(reinterpret_cast<LPCITEMIDLIST>(parameter));
}

void CFolderPicker::OnInitialized() {
    SendMessageA(browser_, BFFM_SETSELECTIONA, TRUE, reinterpret_cast<LPARAM>(initial_.c_str()));
    SetStatus(initial_);
}

void CFolderPicker::OnSelChanged(LPCITEMIDLIST item) {
    pathBuffer_[0] = '\0';
    SHGetPathFromIDListA(item, pathBuffer_);
    pathBuffer_[MAX_PATH - 1] = '\0';
    selected_ = pathBuffer_;
    SetStatus(selected_);
}

void CFolderPicker::SetStatus(const std::string& path) {
    const std::string status = vx::FolderStatusText(path);
    SendMessageA(browser_, BFFM_SETSTATUSTEXTA, 0, reinterpret_cast<LPARAM>(status.c_str()));
}
