// CPelorinDlg in the test's own process, where its system menu and icons can be read
// directly (another process gets no system menu under Wine), its minimised look is on
// this process's screen, and the automation object can be made by its class factory.

#include "standalone/pelorin_dlg.h"

#include <oaidl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "resource_ids.h"
#include "standalone/pelorin_class_factory.h"
#include "standalone/pelorin_dlg_auto_proxy.h"
#include "tests/standalone_wine/pelorin_windows.h"
#include "tests/wine_support/message_boxes.h"
#include "tests/wine_support/message_queue.h"
#include "tests/wine_support/screenshot.h"

namespace vx::test {
namespace {

// The main dialog, modeless, started without a camera (its start-up message answered).
class PelorinDialog : public testing::Test {
  protected:
    void SetUp() override {
        SetEnvironmentVariableA("VX_STI_DEVICES", "none");
        dialog_ = std::make_unique<CPelorinDlg>(GetModuleHandleA(nullptr));
        ThreadBoxAnswerer answerer({{kStartUpMessage, IDOK}});
        ASSERT_TRUE(dialog_->CreateModeless(nullptr));
        EXPECT_EQ(answerer.Deviations(), "");
        DispatchQueued();
    }
    void TearDown() override {
        dialog_.reset();
        SetEnvironmentVariableA("VX_STI_DEVICES", nullptr);
    }
    HWND window() const { return dialog_->handle(); }

    std::unique_ptr<CPelorinDlg> dialog_;
};

TEST_F(PelorinDialog, SystemMenuEndsWithTheAboutEntryAfterASeparator) {
    HMENU menu = GetSystemMenu(window(), FALSE);
    ASSERT_NE(menu, nullptr);
    const int count = GetMenuItemCount(menu);
    ASSERT_GE(count, 2);
    EXPECT_EQ(GetMenuItemID(menu, count - 1), static_cast<UINT>(IDM_ABOUTBOX));
    char text[64] = {};
    GetMenuStringA(menu, static_cast<UINT>(count - 1), text, sizeof text, MF_BYPOSITION);
    EXPECT_STREQ(text, "&About Pelorin...");
    EXPECT_NE(GetMenuState(menu, static_cast<UINT>(count - 2), MF_BYPOSITION) & MF_SEPARATOR, 0u);
}

TEST_F(PelorinDialog, TheProgramIconIsTheWindowAndDragIcon) {
    const HICON icon = dialog_->icon();
    ASSERT_NE(icon, nullptr);
    const auto asIcon = [](LRESULT r) { return reinterpret_cast<HICON>(r); };
    EXPECT_EQ(asIcon(SendMessageA(window(), WM_GETICON, ICON_BIG, 0)), icon);
    EXPECT_EQ(asIcon(SendMessageA(window(), WM_GETICON, ICON_SMALL, 0)), icon);
    EXPECT_EQ(asIcon(SendMessageA(window(), WM_QUERYDRAGICON, 0, 0)), icon);
    EXPECT_EQ(LoadIconA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(PELORIN_IDI_PROGRAM)), icon);
}

// The opaque pixels of an icon drawn at the small icon size: drawn once over black and
// once over white, the pixels alike in both are the icon's own.
struct IconPixels {
    int size = 0;
    std::vector<std::optional<Rgb>> pixels;  // row by row; none where transparent
};

IconPixels SmallIconPixels(HICON icon) {
    IconPixels result;
    result.size = GetSystemMetrics(SM_CXSMICON);
    Screenshot over[2];
    for (int background : {0, 1}) {
        Screenshot& shot = over[background];
        HDC screen = GetDC(nullptr);
        HDC memory = CreateCompatibleDC(screen);
        HBITMAP bitmap = CreateCompatibleBitmap(screen, result.size, result.size);
        HGDIOBJ old = SelectObject(memory, bitmap);
        const RECT all{0, 0, result.size, result.size};
        FillRect(memory, &all,
                 static_cast<HBRUSH>(GetStockObject(background == 0 ? BLACK_BRUSH : WHITE_BRUSH)));
        DrawIconEx(memory, 0, 0, icon, result.size, result.size, 0, nullptr, DI_NORMAL);
        shot = Screenshot(result.size, result.size);
        for (int y = 0; y < result.size; ++y) {
            for (int x = 0; x < result.size; ++x) {
                const COLORREF c = GetPixel(memory, x, y);
                shot.Set(x, y, Rgb{GetRValue(c), GetGValue(c), GetBValue(c)});
            }
        }
        SelectObject(memory, old);
        DeleteObject(bitmap);
        DeleteDC(memory);
        ReleaseDC(nullptr, screen);
    }
    for (int y = 0; y < result.size; ++y) {
        for (int x = 0; x < result.size; ++x) {
            const std::optional<Rgb> a = over[0].At(x, y), b = over[1].At(x, y);
            result.pixels.push_back(a == b ? a : std::nullopt);
        }
    }
    return result;
}

// True when the icon's opaque pixels stand somewhere inside `area` of the screen.
bool ShowsIcon(const Screenshot& screen, const RECT& area, const IconPixels& icon) {
    for (int top = area.top; top + icon.size <= area.bottom; ++top) {
        for (int left = area.left; left + icon.size <= area.right; ++left) {
            bool all = true;
            for (int i = 0; all && i < icon.size * icon.size; ++i) {
                const std::optional<Rgb>& want = icon.pixels[static_cast<std::size_t>(i)];
                all = !want || screen.At(left + i % icon.size, top + i / icon.size) == want;
            }
            if (all)
                return true;
        }
    }
    return false;
}

// Minimised, the dialog shows the program icon where it now stands on the screen.
TEST_F(PelorinDialog, MinimisedItShowsTheProgramIcon) {
    const IconPixels icon = SmallIconPixels(dialog_->icon());
    ASSERT_GT(std::count_if(icon.pixels.begin(), icon.pixels.end(),
                            [](const std::optional<Rgb>& p) { return p.has_value(); }),
              icon.size * icon.size / 2)
        << "the icon is mostly opaque";
    ShowWindow(window(), SW_MINIMIZE);
    ASSERT_TRUE(IsIconic(window()));
    RedrawWindow(window(), nullptr, nullptr,
                 RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_FRAME);
    DispatchQueued();
    RECT area{};
    GetWindowRect(window(), &area);
    const Screenshot screen = CaptureClient(GetDesktopWindow());
    screen.WritePng(ScreenshotPath("pelorin_minimised.png"));
    EXPECT_TRUE(ShowsIcon(screen, area, icon));
}

// The program as its automation classes see it: the lock count and the main dialog.
class CountingHost : public AutomationHost {
  public:
    explicit CountingHost(CPelorinDlg* dialog) : dialog_(dialog) {}
    void LockApp() override { ++locks; }
    void UnlockApp() override { --locks; }
    CPelorinDlg* mainDialog() const override { return dialog_; }

    int locks = 0;

  private:
    CPelorinDlg* dialog_;
};

// An object made by the factory as a client's request makes it, with its one reference.
CPelorinDlgAutoProxy* CreateObject(CPelorinClassFactory& factory) {
    IDispatch* object = nullptr;
    if (factory.CreateInstance(nullptr, IID_IDispatch, reinterpret_cast<void**>(&object)) != S_OK)
        return nullptr;
    return static_cast<CPelorinDlgAutoProxy*>(object);
}

// An object made by the class factory attaches to the main dialog and locks the program
// while a client holds it: closing then only hides the dialog. The last release
// unlocks, and closing may end the program again.
TEST_F(PelorinDialog, AnObjectFromTheFactoryHoldsTheDialogUntilReleased) {
    CountingHost host(dialog_.get());
    CPelorinClassFactory factory(host);
    CPelorinDlgAutoProxy* object = CreateObject(factory);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->dialog(), dialog_.get());
    EXPECT_EQ(host.locks, 1);
    ASSERT_TRUE(IsWindowVisible(window()));
    SendMessageA(window(), WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    EXPECT_TRUE(IsWindow(window()));
    EXPECT_FALSE(IsWindowVisible(window())) << "Escape only hides it";

    EXPECT_EQ(factory.LockServer(TRUE), S_OK);
    EXPECT_EQ(host.locks, 2);
    EXPECT_EQ(factory.LockServer(FALSE), S_OK);
    EXPECT_EQ(object->Release(), 0u);
    EXPECT_EQ(host.locks, 0);
    EXPECT_TRUE(dialog_->CanExit()) << "no client holds it any more";
}

// A client may hold the object longer than the dialog lives: the object is told.
TEST_F(PelorinDialog, AnObjectOutlivingTheDialogForgetsIt) {
    CountingHost host(dialog_.get());
    CPelorinClassFactory factory(host);
    CPelorinDlgAutoProxy* object = CreateObject(factory);
    ASSERT_NE(object, nullptr);
    dialog_.reset();
    EXPECT_EQ(object->dialog(), nullptr);
    EXPECT_EQ(object->Release(), 0u);
    EXPECT_EQ(host.locks, 0);
}

}  // namespace
}  // namespace vx::test
