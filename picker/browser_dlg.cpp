#include "picker/browser_dlg.h"

#include "picker/data_source.h"

CBrowserDlg::CBrowserDlg(HINSTANCE resources, const std::string& dataSourcePath)
    : BrowserDialog(vx::kQuellamBrowser, resources), dataSourcePath_(dataSourcePath) {}

bool CBrowserDlg::NotifyDataSource(std::uint16_t message, std::uint32_t data) {
    // A copy: the data source may connect again, replacing the path, during the call.
    const std::string path = dataSourcePath_;
    return CallDataSource(path, message, data);
}
