#pragma once
// A download's progress window, hidden again on every way out of the download: made
// right after the window is shown, it hides it when it goes out of scope unless the
// download already hid it at the point where the user should see it go.

#include "camera/user_side.h"

namespace vx {

class ProgressShown {
  public:
    // `progress` may be null (a download without a window); the window is shown here.
    explicit ProgressShown(Progress* progress) : progress_(progress) {
        if (progress_)
            progress_->Show();
    }
    ProgressShown(const ProgressShown&) = delete;
    ProgressShown& operator=(const ProgressShown&) = delete;
    ~ProgressShown() { Hide(); }

    void Hide() {
        if (progress_)
            progress_->Hide();
        progress_ = nullptr;
    }

  private:
    Progress* progress_;
};

}  // namespace vx
