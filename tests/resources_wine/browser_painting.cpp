#include "browser_painting.h"

#include <fstream>
#include <string>

namespace vx::test {

namespace {

constexpr int kFrameStepX = 120;  // frame width + 20
constexpr int kFrameStepY = 129;  // frame height + 25

std::string TextOf(HWND window) {
    char text[64] = {};
    GetWindowTextA(window, text, sizeof text);
    return text;
}

bool IsOwnerDrawnButton(HWND window) {
    char name[16] = {};
    GetClassNameA(window, name, sizeof name);
    return lstrcmpiA(name, "Button") == 0 &&
           (GetWindowLongA(window, GWL_STYLE) & BS_TYPEMASK) == BS_OWNERDRAW;
}

void Blit(HDC target, int x, int y, HBITMAP bitmap) {
    BITMAP size{};
    GetObjectA(bitmap, sizeof size, &size);
    HDC memory = CreateCompatibleDC(target);
    HGDIOBJ previous = SelectObject(memory, bitmap);
    BitBlt(target, x, y, size.bmWidth, size.bmHeight, memory, 0, 0, SRCCOPY);
    SelectObject(memory, previous);
    DeleteDC(memory);
}

}  // namespace

std::uint32_t Capture::At(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height)
        return 0;
    return pixels[static_cast<size_t>(y) * width + x];
}

int Capture::CountIn(const RECT& r, const std::function<bool(std::uint32_t)>& matches) const {
    int count = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            count += matches(At(x, y)) ? 1 : 0;
    return count;
}

void Capture::SaveBmp(const char* path) const {
    BITMAPINFOHEADER info{};
    info.biSize = sizeof info;
    info.biWidth = width;
    info.biHeight = -height;
    info.biPlanes = 1;
    info.biBitCount = 32;
    info.biCompression = BI_RGB;
    const DWORD bytes = static_cast<DWORD>(pixels.size() * sizeof pixels[0]);
    BITMAPFILEHEADER file{};
    file.bfType = 0x4D42;  // "BM"
    file.bfOffBits = sizeof file + sizeof info;
    file.bfSize = file.bfOffBits + bytes;
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(&file), sizeof file);
    out.write(reinterpret_cast<const char*>(&info), sizeof info);
    out.write(reinterpret_cast<const char*>(pixels.data()), bytes);
}

BrowserPainting::BrowserPainting(const BrowserLayout& layout) : layout_(layout) {
    hwnd_ = CreateDialogParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(layout.templateId),
                               nullptr, Proc, reinterpret_cast<LPARAM>(this));
}

BrowserPainting::~BrowserPainting() {
    if (hwnd_)
        DestroyWindow(hwnd_);
}

INT_PTR CALLBACK BrowserPainting::Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        SetWindowLongPtrA(hwnd, GWLP_USERDATA, lParam);
        auto* self = reinterpret_cast<BrowserPainting*>(lParam);
        self->hwnd_ = hwnd;
        self->SizeButtonsToTheirImages();
        return TRUE;
    }
    auto* self = reinterpret_cast<BrowserPainting*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    if (!self)
        return FALSE;
    switch (message) {
        case WM_ERASEBKGND: {
            RECT client;
            GetClientRect(hwnd, &client);
            FillRect(reinterpret_cast<HDC>(wParam), &client,
                     static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
            SetWindowLongPtrA(hwnd, DWLP_MSGRESULT, 1);
            return TRUE;
        }
        case WM_PAINT: {
            PAINTSTRUCT paint;
            HDC dc = BeginPaint(hwnd, &paint);
            self->PaintFrames(dc);
            EndPaint(hwnd, &paint);
            return TRUE;
        }
        case WM_DRAWITEM:
            DrawButton(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
            return TRUE;
        default:
            return FALSE;
    }
}

void BrowserPainting::SizeButtonsToTheirImages() const {
    for (HWND child = GetWindow(hwnd_, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (!IsOwnerDrawnButton(child))
            continue;
        HBITMAP up = LoadBitmapA(GetModuleHandleA(nullptr), (TextOf(child) + "U").c_str());
        if (!up)
            continue;
        BITMAP size{};
        GetObjectA(up, sizeof size, &size);
        SetWindowPos(child, nullptr, 0, 0, size.bmWidth, size.bmHeight,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        DeleteObject(up);
    }
}

void BrowserPainting::PaintFrames(HDC dc) const {
    HWND grid = GetDlgItem(hwnd_, layout_.gridId);
    RECT area{};
    GetWindowRect(grid, &area);
    MapWindowPoints(nullptr, hwnd_, reinterpret_cast<POINT*>(&area), 2);
    HINSTANCE program = GetModuleHandleA(nullptr);
    HBITMAP plain = LoadBitmapA(program, MAKEINTRESOURCEA(layout_.frameId));
    HBITMAP selected = LoadBitmapA(program, MAKEINTRESOURCEA(layout_.selectedFrameId));
    for (int cell = 0; cell < 9; ++cell) {
        Blit(dc, area.left + (cell % 3) * kFrameStepX, area.top + (cell / 3) * kFrameStepY,
             cell == layout_.selectedCell ? selected : plain);
    }
    DeleteObject(plain);
    DeleteObject(selected);
}

void BrowserPainting::DrawButton(const DRAWITEMSTRUCT& item) {
    const char* state = (item.itemState & ODS_DISABLED)   ? "X"
                        : (item.itemState & ODS_SELECTED) ? "D"
                        : (item.itemState & ODS_FOCUS)    ? "F"
                                                          : "U";
    HBITMAP image = LoadBitmapA(GetModuleHandleA(nullptr), (TextOf(item.hwndItem) + state).c_str());
    if (!image)
        image = LoadBitmapA(GetModuleHandleA(nullptr), (TextOf(item.hwndItem) + "U").c_str());
    if (image) {
        Blit(item.hDC, item.rcItem.left, item.rcItem.top, image);
        DeleteObject(image);
    }
}

Capture BrowserPainting::ReadBack() const {
    Capture shot;
    RedrawWindow(hwnd_, nullptr, nullptr,
                 RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    RECT client{};
    GetClientRect(hwnd_, &client);
    shot.width = client.right;
    shot.height = client.bottom;

    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = shot.width;
    info.bmiHeader.biHeight = -shot.height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HDC window = GetDC(hwnd_);
    HBITMAP section = CreateDIBSection(window, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (section && bits) {
        HDC memory = CreateCompatibleDC(window);
        HGDIOBJ previous = SelectObject(memory, section);
        BitBlt(memory, 0, 0, shot.width, shot.height, window, 0, 0, SRCCOPY);
        GdiFlush();
        const auto* first = static_cast<const std::uint32_t*>(bits);
        shot.pixels.assign(first, first + static_cast<size_t>(shot.width) * shot.height);
        for (auto& pixel : shot.pixels)
            pixel &= 0xFFFFFF;
        SelectObject(memory, previous);
        DeleteDC(memory);
        DeleteObject(section);
    }
    ReleaseDC(hwnd_, window);
    return shot;
}

}  // namespace vx::test
