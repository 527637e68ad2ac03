#include "browser/win/progress_dialog.h"

#include <commctrl.h>

CProgDLg::CProgDLg(HINSTANCE resources, int templateId, int barId, HWND parent)
    : winkit::Dialog(resources, templateId), barId_(barId) {
    CreateModeless(parent);
}

CProgDLg::~CProgDLg() {
    if (bar_ != nullptr && IsWindow(bar_))
        DestroyWindow(bar_);
    Destroy();
}

bool CProgDLg::OnInitDialog() {
    const RECT area = winkit::WindowRectIn(Item(kMarkerId), handle());
    bar_ = CreateWindowExA(0, PROGRESS_CLASSA, "", WS_CHILD | WS_VISIBLE, area.left, area.top,
                           area.right - area.left, area.bottom - area.top, handle(),
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(barId_)), resources(),
                           nullptr);
    if (bar_ != nullptr) {
        SendMessageA(bar_, PBM_SETPOS, 0, 0);
        ShowWindow(bar_, SW_SHOW);
    }
    return true;
}

void CProgDLg::SetRange(std::int32_t low, std::int32_t high) {
    if (bar_ != nullptr)
        SendMessageA(bar_, PBM_SETRANGE, 0, MAKELPARAM(low, high));
}

void CProgDLg::SetStep(std::int32_t step) {
    if (bar_ != nullptr)
        SendMessageA(bar_, PBM_SETSTEP, static_cast<WPARAM>(step), 0);
}

void CProgDLg::StepIt() {
    if (bar_ != nullptr)
        SendMessageA(bar_, PBM_STEPIT, 0, 0);
}

void CProgDLg::SetText(const std::string& text) {
    if (exists())
        SetDlgItemTextA(handle(), kTextId, text.c_str());
}

void CProgDLg::Show() {
    if (exists())
        ShowWindow(handle(), SW_SHOW);
}

void CProgDLg::Hide() {
    if (exists())
        ShowWindow(handle(), SW_HIDE);
}
