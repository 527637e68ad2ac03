#pragma once
// The program's main dialog: the browser in its template-102 form (USB only, no
// hand-off), with the program icon, the about entry in the system menu, and the rule
// that a dialog held by an automation client only hides when closed.

#include "browser/win/browser_dialog.h"

class CPelorinDlgAutoProxy;

class CPelorinDlg final : public BrowserDialog {
  public:
    explicit CPelorinDlg(HINSTANCE resources);
    ~CPelorinDlg() override;

    // True when closing may end the program; a dialog held by a client hides instead.
    bool CanExit();
    HICON icon() const { return m_hIcon; }
    bool heldByClient() const { return m_pAutoProxy != nullptr; }

  protected:
    void InitProgramParts() override;
    void PaintMinimised(HDC dc) override;
    void CloseProgram() override;
    bool OnCommand(int id, int code) override;
    bool HandleMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

  private:
    friend class CPelorinDlgAutoProxy;

    void AppendAboutEntry();
    void ShowAboutBox();

    CPelorinDlgAutoProxy* m_pAutoProxy = nullptr;
    HICON m_hIcon;
};
