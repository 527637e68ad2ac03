#pragma once
// The library's picker: the browser in its template-9876 form, with the serial link,
// the folder load and the hand-off to the data source that loaded the library.

#include <string>

#include "browser/win/browser_dialog.h"

class CBrowserDlg final : public BrowserDialog {
  public:
    // `dataSourcePath`: where the library keeps the path of the data source that
    // connected last; the dialog calls that module.
    CBrowserDlg(HINSTANCE resources, const std::string& dataSourcePath);

    // Creates the modeless picker owned by `parent`; the start-up runs inside.
    bool Create(HWND parent) { return CreateModeless(parent); }

  private:
    bool NotifyDataSource(std::uint16_t message, std::uint32_t data) override;

    const std::string& dataSourcePath_;
};
