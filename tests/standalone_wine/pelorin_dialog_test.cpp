// CPelorinDlg in the test's own process, where its system menu and icons can be read
// directly (another process gets no system menu under Wine).

#include "standalone/pelorin_dlg.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "resource_ids.h"
#include "tests/standalone_wine/pelorin_windows.h"
#include "tests/wine_support/message_boxes.h"

namespace vx::test {
namespace {

void Pump(DWORD milliseconds) {
    const ULONGLONG end = GetTickCount64() + milliseconds;
    do {
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
        Sleep(10);
    } while (GetTickCount64() < end);
}

// The main dialog, modeless, started without a camera (its start-up message answered).
class PelorinDialog : public testing::Test {
  protected:
    void SetUp() override {
        SetEnvironmentVariableA("VX_STI_DEVICES", "none");
        dialog_ = std::make_unique<CPelorinDlg>(GetModuleHandleA(nullptr));
        ThreadBoxAnswerer answerer({{kStartUpMessage, IDOK}});
        ASSERT_TRUE(dialog_->CreateModeless(nullptr));
        EXPECT_EQ(answerer.Deviations(), "");
        Pump(100);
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

}  // namespace
}  // namespace vx::test
