#include "picker/browser_dlg.h"

#include "picker/data_source.h"

CBrowserDlg::CBrowserDlg(HINSTANCE resources) : BrowserDialog(vx::kQuellamBrowser, resources) {}

bool CBrowserDlg::NotifyDataSource(std::uint16_t message, std::uint32_t data) {
    return CallDataSource(message, data);
}
