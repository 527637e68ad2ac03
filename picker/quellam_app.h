#pragma once
// The library's one application object and all of the library's state: the path of
// the data source that connected last, and the one picker dialog, whose window exists
// between UI_CONNECT and UI_DISCONNECT while the object lives as long as the library.

#include <string>

#include "picker/browser_dlg.h"
#include "winkit/application.h"

class CQuellamApp final : public winkit::Application {
  public:
    CQuellamApp();
    bool InitInstance() override;

    // The module path passed to the last UI_CONNECT, whole. Declared before the
    // dialog, which reads it.
    std::string dataSourcePath;
    CBrowserDlg dialog;
};

CQuellamApp& TheApp();
