#pragma once
// The library's one application object: it holds the one picker dialog, whose window
// exists between UI_CONNECT and UI_DISCONNECT while the object lives as long as the
// library.

#include "picker/browser_dlg.h"
#include "winkit/application.h"

class CQuellamApp final : public winkit::Application {
  public:
    CQuellamApp();
    bool InitInstance() override;

    CBrowserDlg dialog;
};

CQuellamApp& TheApp();
