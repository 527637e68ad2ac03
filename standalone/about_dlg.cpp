/*
 * Ends the modal about box with the id of OK or Cancel when either is clicked; other commands go
 * unhandled.
 */
#include "standalone/about_dlg.h"

#include "resource_ids.h"

CPelorinAboutDlg::CPelorinAboutDlg(HINSTANCE resources)
    : winkit::Dialog(resources, PELORIN_IDD_ABOUTBOX) {}

bool CPelorinAboutDlg::OnCommand(int id, int code) {
    if (code != BN_CLICKED || (id != IDOK && id != IDCANCEL))
        return false;
    EndModal(id);
    return true;
}
