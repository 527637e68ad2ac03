#pragma once
// The program's application object: initialises OLE, registers the automation class
// (in the registry when a user starts the program, as running when the system starts it
// for a client), runs the main dialog modally and ends when the dialog ends.

#include "standalone/automation_host.h"
#include "standalone/pelorin_class_factory.h"
#include "winkit/application.h"

class CPelorinApp final : public winkit::Application, private AutomationHost {
  public:
    CPelorinApp() = default;

    bool InitInstance() override;
    int ExitInstance() override;

  private:
    // AutomationHost. When the last lock goes in a copy started for automation, the
    // main window is destroyed (if enabled), which ends the program.
    void LockApp() override { ++locks_; }
    void UnlockApp() override;
    CPelorinDlg* mainDialog() const override { return mainDialog_; }

    bool InitialiseOle();
    void RegisterLocalServer();

    CPelorinClassFactory factory_{*this};
    CPelorinDlg* mainDialog_ = nullptr;
    bool oleInitialised_ = false;
    bool userControl_ = true;  // started by the user, not by the system for a client
    int locks_ = 0;
};
