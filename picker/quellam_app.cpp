#include "picker/quellam_app.h"

// The library's own module: its resources are ours, not the host program's.
extern "C" IMAGE_DOS_HEADER __ImageBase;

namespace {
HINSTANCE ThisModule() {
    return reinterpret_cast<HINSTANCE>(&__ImageBase);
}

CQuellamApp theApp;
}  // namespace

CQuellamApp& TheApp() {
    return theApp;
}

CQuellamApp::CQuellamApp() : dialog(ThisModule(), dataSourcePath) {}

bool CQuellamApp::InitInstance() {
    // The picker is the main window: it owns the library's message boxes and the
    // progress windows while it exists.
    SetMainWindow(&dialog);
    return true;
}

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) {
        DisableThreadLibraryCalls(instance);
        theApp.AttachModule(instance);
        return theApp.InitInstance() ? TRUE : FALSE;
    }
    return TRUE;
}
