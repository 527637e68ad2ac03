#pragma once
// The picker library as the data source sees it: Quellam.dll from the source's own
// folder (never from the search path), its six exports looked up by their decorated
// names, every call logged (ds>picker).
//
// Each export may run modal loops that dispatch the application's messages, so the
// application may close the source while one is running: the library is then released
// only when the outermost call has returned.

#include <windows.h>

#include <string>

namespace twain {

class PickerLibrary {
  public:
    // Loads the library at `path` and finds all six exports; false (and nothing
    // loaded) when the file cannot be loaded or an export is missing.
    bool Load(const std::string& path);
    // Releases the library now, or when the picker call running returns.
    void Unload();
    // Loaded and not being released: the exports may be called (each call returns
    // its failure value otherwise).
    bool usable() const { return module_ != nullptr && !releaseWanted_; }

    HWND Connect(const char* dataSourcePath, HWND owner, DWORD showFlags);
    BOOL Disconnect();
    // False when the picker has no current picture; else its header's 40 bytes.
    bool GetImageInfo(BITMAPINFOHEADER* header);
    HGLOBAL GetImage();
    BOOL ToFirstImage();
    BOOL ToNextSelectedImage();

  private:
    // Counts the picker calls running, and releases a library whose release was
    // asked for meanwhile when the outermost one returns.
    class Running {
      public:
        explicit Running(PickerLibrary& library) : library_(library) { ++library_.depth_; }
        ~Running();
        Running(const Running&) = delete;
        Running& operator=(const Running&) = delete;

      private:
        PickerLibrary& library_;
    };

    void Release();

    using ConnectFn = HWND(WINAPI*)(const char*, HWND, DWORD);
    using BoolFn = BOOL(WINAPI*)();
    using ImageFn = HGLOBAL(WINAPI*)();
    using InfoFn = const BITMAPINFOHEADER*(WINAPI*)();

    HMODULE module_ = nullptr;
    int depth_ = 0;
    bool releaseWanted_ = false;
    ConnectFn connect_ = nullptr;
    BoolFn disconnect_ = nullptr;
    InfoFn getImageInfo_ = nullptr;
    ImageFn getImage_ = nullptr;
    BoolFn toFirstImage_ = nullptr;
    BoolFn toNextSelectedImage_ = nullptr;
};

}  // namespace twain
