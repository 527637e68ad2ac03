#pragma once
// The application object: one per module (program or library), constructed as a
// static object, found again through Application::Current(); the module's state lives
// in it. A program's start-up calls InitInstance and then ExitInstance; a library's
// start-up records the module and calls InitInstance.

#include <windows.h>

#include "winkit/window.h"

namespace winkit {

class Application {
  public:
    Application();
    virtual ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // The module's one application object, or null before it is constructed.
    static Application* Current();

    // The module that holds the application and its resources: the program, or the
    // library when the application lives in a DLL (never the host program then).
    HINSTANCE instance() const { return instance_; }

    // Start-up work; a program's whole work. A library whose InitInstance answers false
    // fails to load.
    virtual bool InitInstance() = 0;
    // Last call of a program; its result is the exit code.
    virtual int ExitInstance() { return 0; }

    // The main window object, whose window may not exist (yet, or any more). While it
    // exists it owns the module's message boxes and dialogs created without a parent.
    HWND mainWindow() const { return mainWindow_ != nullptr ? mainWindow_->handle() : nullptr; }
    void SetMainWindow(Window* window) { mainWindow_ = window; }

    // Called by the program entry point and by a library's DllMain.
    void AttachModule(HINSTANCE instance) { instance_ = instance; }

  private:
    HINSTANCE instance_ = nullptr;
    Window* mainWindow_ = nullptr;
};

// Program start-up: attaches the module, runs InitInstance and ExitInstance of the one
// application object. The framework's WinMain calls it.
int RunProgram(HINSTANCE instance);

}  // namespace winkit
