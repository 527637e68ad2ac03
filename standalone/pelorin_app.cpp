#include "standalone/pelorin_app.h"

#include <array>

#include <ole2.h>

#include "resource_ids.h"
#include "standalone/automation_ids.h"
#include "standalone/command_line.h"
#include "standalone/pelorin_dlg.h"
#include "standalone/server_registry.h"
#include "winkit/message_box.h"

bool CPelorinApp::InitInstance() {
    if (!InitialiseOle())
        return false;

    const vx::StartOptions options = vx::ParseStartOptions(GetCommandLineA());
    userControl_ = !options.forAutomation();
    if (options.forAutomation())
        factory_.RegisterRunning();
    else
        RegisterLocalServer();  // repairs the entries on every ordinary start

    {
        CPelorinDlg dialog(instance());
        mainDialog_ = &dialog;
        SetMainWindow(&dialog);
        dialog.RunModal(nullptr);
        SetMainWindow(nullptr);
        mainDialog_ = nullptr;
    }
    // The program ends here, without a message pump of its own.
    return false;
}

int CPelorinApp::ExitInstance() {
    factory_.Revoke();
    if (oleInitialised_)
        OleUninitialize();
    oleInitialised_ = false;
    return winkit::Application::ExitInstance();
}

bool CPelorinApp::InitialiseOle() {
    if (SUCCEEDED(OleInitialize(nullptr))) {
        oleInitialised_ = true;
        return true;
    }
    std::array<char, 512> text{};
    LoadStringA(instance(), PELORIN_IDS_OLE_INIT_FAILED, text.data(),
                static_cast<int>(text.size()));
    winkit::ShowMessage(text.data(), MB_OK);
    return false;
}

void CPelorinApp::RegisterLocalServer() {
    std::array<char, MAX_PATH> path{};
    const DWORD length = GetModuleFileNameA(nullptr, path.data(), MAX_PATH);
    const std::string classId = ClassIdText(CLSID_Pelorin);
    Win32ClassRegistry registry;
    const bool found =
        length != 0 && length < MAX_PATH && !classId.empty() &&
        vx::RegisterLocalServer(registry, kPelorinProgId, classId, path.data()).found;
    // Only when automation cannot work for this user; a refused write that changes
    // nothing (a standard user's machine-wide entries, say) is no news to them.
    if (!found)
        winkit::ShowMessage(vx::kTextAutomationUnavailable, MB_OK | MB_ICONEXCLAMATION);
}

void CPelorinApp::UnlockApp() {
    if (locks_ == 0 || --locks_ > 0 || userControl_)
        return;
    HWND main = mainWindow();
    if (main != nullptr && IsWindowEnabled(main))
        DestroyWindow(main);
}
