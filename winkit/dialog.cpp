/*
 * Ties a dialog template to a C++ object. The object's pointer travels as the creation parameter,
 * is stored in DWLP_USER at WM_INITDIALOG and is read back for each later message, which Dispatch
 * routes to the virtual handlers. The link is cut at WM_NCDESTROY or in the destructor, whichever
 * comes first, after which messages find a null pointer and get FALSE. Modeless and modal use
 * share one procedure, and modal_ records which was used.
 */
#include "winkit/dialog.h"

#include <exception>

#include "winkit/application.h"

namespace winkit {

Dialog::Dialog(HINSTANCE resources, int templateId)
    : resources_(resources), templateId_(templateId) {}

Dialog::~Dialog() {
    if (exists()) {
        // The object goes first: the window must not call back into it.
        HWND window = handle();
        SetWindowLongPtrA(window, DWLP_USER, 0);
        AttachHandle(nullptr);
        DestroyWindow(window);
    }
}

// Without an owner the main window is used, except when this dialog is itself the main window,
// which cannot own itself.
HWND Dialog::OwnerOrMainWindow(HWND owner) const {
    if (owner != nullptr)
        return owner;
    Application* app = Application::Current();
    HWND main = app != nullptr ? app->mainWindow() : nullptr;
    return main != handle() ? main : nullptr;
}

// A call while the window already exists just answers true.
bool Dialog::CreateModeless(HWND owner) {
    if (exists())
        return true;
    modal_ = false;
    HWND window =
        CreateDialogParamA(resources_, MAKEINTRESOURCEA(templateId_), OwnerOrMainWindow(owner),
                           &Dialog::Procedure, reinterpret_cast<LPARAM>(this));
    return window != nullptr;
}

// Returns the value passed to EndModal, or -1 if the dialog could not be created.
INT_PTR Dialog::RunModal(HWND owner) {
    modal_ = true;
    return DialogBoxParamA(resources_, MAKEINTRESOURCEA(templateId_), OwnerOrMainWindow(owner),
                           &Dialog::Procedure, reinterpret_cast<LPARAM>(this));
}

void Dialog::EndModal(INT_PTR result) {
    if (exists())
        EndDialog(handle(), result);
}

bool Dialog::Destroy() {
    if (!exists())
        return false;
    return DestroyWindow(handle()) != FALSE;
}

INT_PTR CALLBACK Dialog::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    Dialog* self = nullptr;
    // Messages sent before WM_INITDIALOG, such as WM_SETFONT, find no pointer yet and are answered
    // FALSE.
    if (message == WM_INITDIALOG) {
        self = reinterpret_cast<Dialog*>(lParam);
        SetWindowLongPtrA(window, DWLP_USER, lParam);
        self->AttachHandle(window);
    } else {
        self = reinterpret_cast<Dialog*>(GetWindowLongPtrA(window, DWLP_USER));
    }
    if (self == nullptr)
        return FALSE;
    try {
        return self->Dispatch(message, wParam, lParam);
    } catch (...) {
        // Nothing may unwind through the platform's frames.
        return FALSE;
    }
}

INT_PTR Dialog::Dispatch(UINT message, WPARAM wParam, LPARAM lParam) {
    HWND window = handle();
    switch (message) {
        case WM_INITDIALOG:
            return OnInitDialog() ? TRUE : FALSE;
        case WM_COMMAND:
            // The low word is the control or command id; the high word is the notification code.
            return OnCommand(LOWORD(wParam), HIWORD(wParam)) ? TRUE : FALSE;
        case WM_NCDESTROY: {
            SetWindowLongPtrA(window, DWLP_USER, 0);
            AttachHandle(nullptr);
            return FALSE;
        }
        default:
            break;
    }
    LRESULT result = 0;
    // A message that HandleMessage does not take returns FALSE, leaving it to default dialog
    // processing.
    if (!HandleMessage(message, wParam, lParam, result))
        return FALSE;
    switch (message) {
        // These answer through the procedure's own result.
        case WM_CTLCOLORDLG:
        case WM_CTLCOLORSTATIC:
        case WM_CTLCOLORBTN:
        case WM_QUERYDRAGICON:
            return static_cast<INT_PTR>(result);
        default:
            // Other handled messages return TRUE and carry their real result in DWLP_MSGRESULT;
            // the handle check covers a handler that destroyed the window.
            if (handle() != nullptr)
                SetWindowLongPtrA(handle(), DWLP_MSGRESULT, result);
            return TRUE;
    }
}

}  // namespace winkit
