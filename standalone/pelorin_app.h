#pragma once
// The program's application object: initialises OLE, registers the automation class
// (in the registry when a user starts the program, as running when the system starts it
// for a client), runs the main dialog modally and ends when the dialog ends.

#include "standalone/pelorin_class_factory.h"
#include "winkit/application.h"

class CPelorinDlg;

class CPelorinApp final : public winkit::Application {
  public:
    CPelorinApp() = default;

    // The program's application object, or null where there is none (another module).
    static CPelorinApp* Current();

    bool InitInstance() override;
    int ExitInstance() override;

    // The main dialog while it runs, else null.
    CPelorinDlg* mainDialog() const { return mainDialog_; }

    // Objects held by clients. When the last lock goes in a copy started for
    // automation, the main window is destroyed (if enabled), which ends the program.
    void LockApp() { ++locks_; }
    void UnlockApp();

  private:
    bool InitialiseOle();
    void RegisterLocalServer();

    CPelorinClassFactory factory_;
    CPelorinDlg* mainDialog_ = nullptr;
    bool oleInitialised_ = false;
    bool userControl_ = true;  // started by the user, not by the system for a client
    int locks_ = 0;
};
