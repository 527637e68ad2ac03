/*
 * A modeless dialog implementing vx::Progress: the constructor creates the window, OnInitDialog
 * places a progress bar over the template's marker control, and each setter reaches the bar or the
 * text through its control id. A setter does nothing once the bar or the window is gone.
 */
#include "browser/win/progress_dialog.h"

#include <commctrl.h>

CProgDLg::CProgDLg(HINSTANCE resources, const vx::ProgressControls& controls)
    : winkit::Dialog(resources, controls.dialogTemplate), controls_(controls) {
    CreateModeless(nullptr);
}

bool CProgDLg::OnInitDialog() {
    const RECT area = winkit::WindowRectIn(Item(controls_.barPlace), handle());
    // The bar takes the marker's rectangle in dialog coordinates and the id controls_.bar, which
    // is how SetRange, SetStep and StepIt find it later.
    HWND bar = CreateWindowExA(0, PROGRESS_CLASSA, "", WS_CHILD | WS_VISIBLE, area.left, area.top,
                               area.right - area.left, area.bottom - area.top, handle(),
                               reinterpret_cast<HMENU>(static_cast<INT_PTR>(controls_.bar)),
                               resources(), nullptr);
    if (bar != nullptr) {
        SendMessageA(bar, PBM_SETPOS, 0, 0);
        ShowWindow(bar, SW_SHOW);
    }
    return true;
}

void CProgDLg::SetRange(std::int32_t low, std::int32_t high) {
    if (HWND bar = Item(controls_.bar))
        SendMessageA(bar, PBM_SETRANGE, 0, MAKELPARAM(low, high));
}

void CProgDLg::SetStep(std::int32_t step) {
    if (HWND bar = Item(controls_.bar))
        SendMessageA(bar, PBM_SETSTEP, static_cast<WPARAM>(step), 0);
}

void CProgDLg::StepIt() {
    if (HWND bar = Item(controls_.bar))
        SendMessageA(bar, PBM_STEPIT, 0, 0);
}

void CProgDLg::SetText(const std::string& text) {
    if (exists())
        SetDlgItemTextA(handle(), controls_.text, text.c_str());
}

void CProgDLg::Show() {
    if (exists())
        ShowWindow(handle(), SW_SHOW);
}

void CProgDLg::Hide() {
    if (exists())
        ShowWindow(handle(), SW_HIDE);
}
