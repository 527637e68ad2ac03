#pragma once
// The browser's window: a dialog that draws the grid and the bitmap buttons, and
// forwards every message and command to the portable Browser. The two deliverables
// derive from it with their configuration (CBrowserDlg in the library, CPelorinDlg in
// the stand-alone program).

#include <windows.h>

#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "browser/browser.h"
#include "browser/win/win32_browser_files.h"
#include "camera/win/serial_port_win.h"
#include "camera/win/still_image_win.h"
#include "winkit/bitmap_button.h"
#include "winkit/dialog.h"
#include "winkit/gdi.h"

class BrowserDialog : public winkit::Dialog, protected vx::BrowserView {
  public:
    BrowserDialog(const vx::BrowserConfig& config, HINSTANCE resources);
    ~BrowserDialog() override;

    vx::Browser& browser() { return browser_; }

  protected:
    bool OnInitDialog() override;
    bool OnCommand(int id, int code) override;
    bool HandleMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

    // Steps of the stand-alone program's start-up that come before the buttons.
    virtual void InitProgramParts() {}
    // Drawn before the grid while the window is minimised.
    virtual void PaintMinimised(HDC /*dc*/) {}
    // The window's teardown (WM_DESTROY): buffers, bitmaps, the link.
    virtual void OnDestroy();

    // vx::BrowserView
    void ShowMessage(const std::string& text) override;
    void SetSerialButtonPushed(bool pushed) override;
    void RepaintSerialButton() override;
    void RepaintUsbButton() override;
    void EnableControl(int id, bool enable) override;
    void ShowControl(int id, bool show) override;
    void Invalidate(const vx::Rect& area, bool erase) override;
    void InvalidateAll(bool erase) override;
    void Validate(const vx::Rect& area) override;
    void UpdateNow() override;
    vx::Rect GridArea() const override;
    void BeginWaitCursor() override;
    void EndWaitCursor() override;
    bool AskYesNo(const std::string& text, Icon icon) override;
    std::unique_ptr<vx::Progress> CreateProgress() override;
    std::optional<std::string> PickFolder() override;
    bool NotifyDataSource(std::uint16_t, std::uint32_t) override { return false; }

    const vx::BrowserConfig& config_;

  private:
    void BindButtons();
    void LoadFrames();
    void Paint();
    void EraseBackground(HDC dc);
    void RepaintControl(int id);

    vx::WinStillImageSystem stillImage_;
    vx::WinSerialPortSystem serialPorts_;
    vx::SystemClock clock_;
    vx::Win32BrowserFiles files_;
    vx::Browser browser_;
    std::array<winkit::BitmapButton, 15> buttons_;
    winkit::Bitmap frame_;
    winkit::Bitmap frameSelected_;
    BITMAP frameMetrics_{};
    int waitDepth_ = 0;
    HCURSOR cursorBeforeWait_ = nullptr;
};
