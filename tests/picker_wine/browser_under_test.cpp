/*
 * Opens the browser window of whichever deliverable the test parameter names, and supplies that
 * deliverable's configuration and frame bitmaps, so one parameterised test body runs against both.
 * Quellam goes through the base fixture's Connect. Pelorin builds a modeless dialog that this
 * fixture owns and destroys in TearDown, before the base fixture's own teardown runs.
 */
#include "tests/picker_wine/browser_under_test.h"

#include "standalone/pelorin_dlg.h"

namespace vx::test {

SharedBrowserTest::SharedBrowserTest() = default;
SharedBrowserTest::~SharedBrowserTest() = default;

void SharedBrowserTest::TearDown() {
    pelorin_.reset();
    PickerTest::TearDown();
}

const BrowserConfig& SharedBrowserTest::config() const {
    return GetParam() == Deliverable::Quellam ? kQuellamBrowser : kPelorinBrowser;
}

HWND SharedBrowserTest::Open() {
    if (GetParam() == Deliverable::Quellam)
        return Connect();
    pelorin_ = std::make_unique<CPelorinDlg>(GetModuleHandleA(nullptr));
    pelorin_->CreateModeless(nullptr);
    window_ = pelorin_->handle();
    Pump();
    return window_;
}

Screenshot SharedBrowserTest::FrameBitmap(bool selected) const {
    const int id = selected ? config().selectedFrameBitmap : config().frameBitmap;
    return GetParam() == Deliverable::Quellam ? LibraryBitmap(id)
                                              : ResourceBitmap(GetModuleHandleA(nullptr), id);
}

std::string DeliverableName(const ::testing::TestParamInfo<Deliverable>& info) {
    return info.param == Deliverable::Quellam ? "Quellam" : "Pelorin";
}

}  // namespace vx::test
