#pragma once
// A dialog from a template in an explicitly given module, modeless or modal. The
// object outlives its window and can create it again; its handle is null while no
// window exists. Messages reach the derived class through HandleMessage, commands
// through OnCommand; nothing a handler throws escapes through the window procedure.
//
// Handlers may run modal loops (message boxes, the shell's folder browser, calls into
// other modules) during which further messages arrive; what a handler lets run
// meanwhile is the handler's own business (the browser refuses everything while one of
// its commands runs).

#include <windows.h>

#include "winkit/window.h"

namespace winkit {

class Dialog : public Window {
  public:
    Dialog(HINSTANCE resources, int templateId);
    ~Dialog() override;

    // Creates the window modeless, owned by `owner` (null: the application's main
    // window, when it exists and is not this dialog). OnInitDialog runs inside.
    bool CreateModeless(HWND owner);
    // Runs the dialog modally; the result passed to EndModal, or -1.
    INT_PTR RunModal(HWND owner);
    void EndModal(INT_PTR result);
    // False when no window exists.
    bool Destroy();

    HWND Item(int id) const { return exists() ? GetDlgItem(handle(), id) : nullptr; }
    HINSTANCE resources() const { return resources_; }

  protected:
    virtual bool OnInitDialog() { return true; }
    // A command (WM_COMMAND) from a control, a menu or another window. True when handled.
    virtual bool OnCommand(int /*id*/, int /*code*/) { return false; }
    // Any other message; true when handled, with `result` the message's result.
    virtual bool HandleMessage(UINT /*message*/, WPARAM, LPARAM, LRESULT& /*result*/) {
        return false;
    }

  private:
    static INT_PTR CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    INT_PTR Dispatch(UINT message, WPARAM wParam, LPARAM lParam);
    HWND OwnerOrMainWindow(HWND owner) const;

    HINSTANCE resources_;
    int templateId_;
    bool modal_ = false;
};

}  // namespace winkit
