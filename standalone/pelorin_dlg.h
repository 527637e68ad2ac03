#pragma once
// The program's main dialog: the browser in its template-102 form (USB only, no
// hand-off), with the program icon, the about entry in the system menu, and the rule
// that a dialog held by an automation client only hides when closed.

#include "browser/win/browser_dialog.h"

class CPelorinDlg final : public BrowserDialog {
  public:
    // What holds the dialog from outside (the automation object a client created): it
    // keeps the dialog from ending the program, and is told when the dialog goes.
    class Holder {
      public:
        virtual void DialogGone() = 0;

      protected:
        ~Holder() = default;
    };

    explicit CPelorinDlg(HINSTANCE resources);
    ~CPelorinDlg() override;

    void AttachHolder(Holder* holder) { m_pAutoProxy = holder; }
    // Only the holder attached detaches.
    void DetachHolder(const Holder* holder) {
        if (m_pAutoProxy == holder)
            m_pAutoProxy = nullptr;
    }

    // True when closing may end the program; a dialog held by a client hides instead.
    bool CanExit();
    HICON icon() const { return m_hIcon; }

  protected:
    void InitProgramParts() override;
    void PaintMinimised(HDC dc) override;
    void CloseProgram() override;
    bool OnCommand(int id, int code) override;
    bool HandleMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

  private:
    void AppendAboutEntry();
    void ShowAboutBox();

    Holder* m_pAutoProxy = nullptr;  // the automation object attached, or null
    HICON m_hIcon;
};
