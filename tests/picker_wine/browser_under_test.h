#pragma once
// The browser window of either deliverable, opened in the test's own process on the
// USB stand-in: the library's picker through UI_CONNECT, the stand-alone program's
// dialog as a modeless CPelorinDlg (its resources are linked into the test). Tests
// that the two share run against both through this fixture, with the control numbers
// and frame bitmaps of each deliverable's configuration.

#include <memory>
#include <string>

#include "browser/browser_config.h"
#include "tests/picker_wine/picker_host.h"

class CPelorinDlg;

namespace vx::test {

enum class Deliverable { Quellam, Pelorin };

class SharedBrowserTest : public PickerTest, public ::testing::WithParamInterface<Deliverable> {
  protected:
    SharedBrowserTest();
    ~SharedBrowserTest() override;
    void TearDown() override;

    const BrowserConfig& config() const;
    const BrowserCommands& commands() const { return config().commands; }
    const BrowserControls& controls() const { return config().controls; }
    // The ACQUIRE button, which the program has without the command.
    int acquireButton() const {
        return GetParam() == Deliverable::Quellam ? QUELLAM_IDC_ACQUIRE : PELORIN_IDC_ACQUIRE;
    }
    // Opens the window (the start-up runs inside); its handle, or null.
    HWND Open();
    // The cell frame bitmap the window draws.
    Screenshot FrameBitmap(bool selected) const;

    std::unique_ptr<CPelorinDlg> pelorin_;
};

std::string DeliverableName(const ::testing::TestParamInfo<Deliverable>& info);

}  // namespace vx::test
