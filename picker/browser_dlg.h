#pragma once
// The library's picker: the browser in its template-9876 form, with the serial link,
// the folder load and the hand-off to the data source that loaded the library.

#include "browser/win/browser_dialog.h"

class CBrowserDlg final : public BrowserDialog {
  public:
    explicit CBrowserDlg(HINSTANCE resources);

    // Creates the modeless picker owned by `parent`; the start-up runs inside.
    bool Create(HWND parent) { return CreateModeless(parent); }

  private:
    bool NotifyDataSource(std::uint16_t message, std::uint32_t data) override;
};
