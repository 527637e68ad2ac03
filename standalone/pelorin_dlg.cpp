#include "standalone/pelorin_dlg.h"

#include <array>

#include "resource_ids.h"
#include "standalone/about_dlg.h"

CPelorinDlg::CPelorinDlg(HINSTANCE resources)
    : BrowserDialog(vx::kPelorinBrowser, resources),
      m_hIcon(LoadIconA(resources, MAKEINTRESOURCEA(PELORIN_IDI_PROGRAM))) {}

CPelorinDlg::~CPelorinDlg() {
    // A client may still hold the proxy after the dialog is gone.
    if (m_pAutoProxy != nullptr)
        m_pAutoProxy->DialogGone();
}

bool CPelorinDlg::CanExit() {
    if (m_pAutoProxy == nullptr)
        return true;
    ShowWindow(handle(), SW_HIDE);
    return false;
}

void CPelorinDlg::InitProgramParts() {
    AppendAboutEntry();
    SendMessageA(handle(), WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_hIcon));
    SendMessageA(handle(), WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_hIcon));
    // ACQUIRE stays as the template made it (disabled): the program has no hand-off.
}

void CPelorinDlg::AppendAboutEntry() {
    HMENU menu = GetSystemMenu(handle(), FALSE);
    if (menu == nullptr)
        return;
    std::array<char, 256> text{};
    const int length =
        LoadStringA(resources(), PELORIN_IDS_ABOUTBOX, text.data(), static_cast<int>(text.size()));
    if (length <= 0)
        return;
    AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuA(menu, MF_STRING, IDM_ABOUTBOX, text.data());
}

void CPelorinDlg::PaintMinimised(HDC dc) {
    SendMessageA(handle(), WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
    RECT client{};
    GetClientRect(handle(), &client);
    const int left = (client.right - client.left - GetSystemMetrics(SM_CXICON) + 1) / 2;
    const int top = (client.bottom - client.top - GetSystemMetrics(SM_CYICON) + 1) / 2;
    DrawIcon(dc, left, top, m_hIcon);
}

// EXIT (the button, or a download without memory): the browser has emptied the click
// list already.
void CPelorinDlg::CloseProgram() {
    if (CanExit())
        EndModal(IDOK);
}

bool CPelorinDlg::OnCommand(int id, int code) {
    // Enter and Escape (and the WM_CLOSE default, which becomes Cancel).
    if (code == BN_CLICKED && (id == IDOK || id == IDCANCEL)) {
        if (CanExit())
            EndModal(id);
        return true;
    }
    return BrowserDialog::OnCommand(id, code);
}

void CPelorinDlg::ShowAboutBox() {
    CPelorinAboutDlg about(resources());
    about.RunModal(handle());
}

bool CPelorinDlg::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    switch (message) {
        case WM_SYSCOMMAND:
            if ((wParam & 0xFFF0) != IDM_ABOUTBOX)
                return false;  // every other system command keeps its usual effect
            ShowAboutBox();
            result = 0;
            return true;
        case WM_QUERYDRAGICON:
            result = reinterpret_cast<LRESULT>(m_hIcon);
            return true;
        case WM_CLOSE:
            if (CanExit())
                return false;  // the default turns it into Cancel
            result = 0;
            return true;
        default:
            return BrowserDialog::HandleMessage(message, wParam, lParam, result);
    }
}
