#pragma once
// The "Downloading..." window: a progress bar over the hidden marker control 1007 and
// a line of text (1008). Created hidden at construction, destroyed with the object;
// without a parent the application's main window owns it.

#include <windows.h>

#include "camera/user_side.h"
#include "winkit/dialog.h"

class CProgDLg final : public winkit::Dialog, public vx::Progress {
  public:
    static constexpr int kMarkerId = 1007;
    static constexpr int kTextId = 1008;

    CProgDLg(HINSTANCE resources, int templateId, int barId, HWND parent = nullptr);
    ~CProgDLg() override;

    void SetRange(std::int32_t low, std::int32_t high) override;
    void SetStep(std::int32_t step) override;
    void StepIt() override;
    void SetText(const std::string& text) override;
    void Show() override;
    void Hide() override;

  private:
    bool OnInitDialog() override;

    int barId_;
    HWND bar_ = nullptr;
};
