#pragma once
// The picker library as the data source sees it: loaded by path, its six exports
// looked up by their decorated names, every call logged (ds>picker).

#include <windows.h>

#include <string>

namespace twainsource {

// Where the picker library is: the environment variable VX_TWAIN_PICKER (the source
// runs in the application's process, so the application's environment reaches it),
// else HKEY_CURRENT_USER\Software\VX2917 Stand-ins\TWAIN, value Picker. Empty when
// neither is set.
std::string ConfiguredPickerPath();

class PickerLibrary {
  public:
    // Loads the library and finds all six exports; false (and nothing loaded) when the
    // file cannot be loaded or an export is missing.
    bool Load(const std::string& path);
    void Unload();
    bool loaded() const { return module_ != nullptr; }

    HWND Connect(const char* dataSourcePath, HWND owner, DWORD showFlags);
    BOOL Disconnect();
    const BITMAPINFOHEADER* GetImageInfo();
    HGLOBAL GetImage();
    BOOL ToFirstImage();
    BOOL ToNextSelectedImage();

  private:
    using ConnectFn = HWND(WINAPI*)(const char*, HWND, DWORD);
    using BoolFn = BOOL(WINAPI*)();
    using ImageFn = HGLOBAL(WINAPI*)();
    using InfoFn = const BITMAPINFOHEADER*(WINAPI*)();

    HMODULE module_ = nullptr;
    ConnectFn connect_ = nullptr;
    BoolFn disconnect_ = nullptr;
    InfoFn getImageInfo_ = nullptr;
    ImageFn getImage_ = nullptr;
    BoolFn toFirstImage_ = nullptr;
    BoolFn toNextSelectedImage_ = nullptr;
};

}  // namespace twainsource
