// TEST DOUBLE of the picker library: the six exports over a few fixed pictures
// (double_pictures.h), with the picker's calls back into the data source. It stands in
// for the real library until that can be driven through its window.
//
// VX_PICKER_DOUBLE (read at UI_CONNECT), comma-separated:
//   pictures=N       pictures announced with MSG_PICKER_READY (1..3, default 3)
//   failGetImage=K   the K-th UI_GETIMAGE of a transfer returns 0
//   acquire=never    no MSG_PICKER_READY (a user who never presses ACQUIRE)
// Shortly after UI_CONNECT (a timer on its window, as the user pressing ACQUIRE) it
// sends MSG_PICKER_READY N; from inside the N-th successful UI_GETIMAGE it sends
// MSG_PICKER_CLOSE, as the picker does after the last camera picture.

#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "datasource/twain_defs.h"
#include "tests/twain_wine/double_pictures.h"

namespace {

constexpr UINT_PTR kAcquireTimer = 1;

char g_dataSourcePath[80];
HWND g_window = nullptr;
int g_pictures = vx::test::kPictures;
int g_failGetImage = 0;
bool g_acquire = true;
int g_cursor = 0;
int g_handedOut = 0;
std::vector<std::uint8_t> g_current;

void ReadSettings() {
    g_pictures = vx::test::kPictures;
    g_failGetImage = 0;
    g_acquire = true;
    char text[256] = {};
    const DWORD n = GetEnvironmentVariableA("VX_PICKER_DOUBLE", text, sizeof text);
    if (n == 0 || n >= sizeof text)
        return;
    for (char* item = std::strtok(text, ","); item != nullptr; item = std::strtok(nullptr, ",")) {
        if (std::strncmp(item, "pictures=", 9) == 0)
            g_pictures = std::atoi(item + 9);
        else if (std::strncmp(item, "failGetImage=", 13) == 0)
            g_failGetImage = std::atoi(item + 13);
        else if (std::strcmp(item, "acquire=never") == 0)
            g_acquire = false;
    }
    if (g_pictures < 1 || g_pictures > vx::test::kPictures)
        g_pictures = vx::test::kPictures;
}

void NotifyDataSource(twain::TW_UINT16 message, std::uintptr_t data) {
    const HMODULE source = LoadLibraryA(g_dataSourcePath);
    if (source == nullptr)
        return;
    const auto entry = reinterpret_cast<twain::DSENTRYPROC>(
        reinterpret_cast<void*>(GetProcAddress(source, "DS_Entry")));
    if (entry != nullptr) {
        std::uint8_t identity[156];  // reserved, not filled, as the picker passes it
        entry(reinterpret_cast<twain::TW_IDENTITY*>(identity), twain::DG_PICKER, 0, message,
              reinterpret_cast<twain::TW_MEMREF>(data));
    }
    FreeLibrary(source);
}

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_TIMER && wParam == kAcquireTimer) {
        KillTimer(window, kAcquireTimer);
        g_cursor = 0;
        g_handedOut = 0;
        NotifyDataSource(twain::MSG_PICKER_READY, static_cast<std::uintptr_t>(g_pictures));
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

extern "C" {

HWND WINAPI UI_CONNECT(const char* dataSourcePath, HWND owner, DWORD showFlags) {
    std::strncpy(g_dataSourcePath, dataSourcePath, sizeof g_dataSourcePath - 1);
    if ((showFlags & 0xFFFF) == 0)
        return nullptr;
    ReadSettings();
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = WindowProc;
    GetModuleHandleExA(
        GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
        reinterpret_cast<const char*>(&WindowProc), &windowClass.hInstance);
    windowClass.lpszClassName = "VxPickerDouble";
    RegisterClassA(&windowClass);
    g_window = CreateWindowA("VxPickerDouble", "picker test double", WS_POPUP | WS_VISIBLE, 0, 0,
                             200, 100, owner, nullptr, windowClass.hInstance, nullptr);
    if (g_window != nullptr && g_acquire)
        SetTimer(g_window, kAcquireTimer, 50, nullptr);
    return g_window;
}

BOOL WINAPI UI_DISCONNECT() {
    if (g_window == nullptr)
        return FALSE;
    const BOOL destroyed = DestroyWindow(g_window);
    g_window = nullptr;
    return destroyed;
}

const BITMAPINFOHEADER* WINAPI UI_GETIMAGEINFO() {
    if (g_cursor >= g_pictures)
        return nullptr;
    g_current = vx::test::PackedPicture(g_cursor);
    return reinterpret_cast<const BITMAPINFOHEADER*>(g_current.data());
}

HGLOBAL WINAPI UI_GETIMAGE() {
    ++g_handedOut;
    if (g_handedOut == g_failGetImage || g_cursor >= g_pictures)
        return nullptr;
    const std::vector<std::uint8_t> picture = vx::test::PackedPicture(g_cursor);
    const HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, picture.size());
    if (block == nullptr)
        return nullptr;
    std::memcpy(GlobalLock(block), picture.data(), picture.size());
    GlobalUnlock(block);
    if (g_handedOut == g_pictures)
        NotifyDataSource(twain::MSG_PICKER_CLOSE, 0);
    return block;
}

BOOL WINAPI UI_ToFirstImage() {
    g_cursor = 0;
    return TRUE;
}

BOOL WINAPI UI_ToNextSelectedImage() {
    if (g_cursor + 1 >= g_pictures)
        return FALSE;
    ++g_cursor;
    return TRUE;
}

}  // extern "C"
