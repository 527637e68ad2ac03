#pragma once
// The about box (template 100), opened from the system menu of the main dialog.

#include "winkit/dialog.h"

class CPelorinAboutDlg final : public winkit::Dialog {
  public:
    explicit CPelorinAboutDlg(HINSTANCE resources);

  protected:
    // OK and Cancel close the box, as every dialog of the framework does.
    bool OnCommand(int id, int code) override;
};
