#pragma once
// The "Downloading..." window: a progress bar over the template's hidden place marker
// and a line of text. Created hidden at construction, destroyed with the object (the
// bar, its child, with it); the application's main window owns it while one exists.

#include <windows.h>

#include "browser/browser_config.h"
#include "camera/user_side.h"
#include "winkit/dialog.h"

class CProgDLg final : public winkit::Dialog, public vx::Progress {
  public:
    CProgDLg(HINSTANCE resources, const vx::ProgressControls& controls);

    void SetRange(std::int32_t low, std::int32_t high) override;
    void SetStep(std::int32_t step) override;
    void StepIt() override;
    void SetText(const std::string& text) override;
    void Show() override;
    void Hide() override;

  private:
    bool OnInitDialog() override;

    const vx::ProgressControls& controls_;
};
