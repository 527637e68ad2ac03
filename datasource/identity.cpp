#include "datasource/identity.h"

#include <cstring>

namespace twain {

TW_IDENTITY ProductIdentity() {
    TW_IDENTITY identity{};
    identity.Version.MajorNum = 2;
    identity.Version.MinorNum = 8;
    identity.Version.Language = TWLG_ENGLISH;
    identity.Version.Country = TWCY_USA;
    std::strcpy(identity.Version.Info, "2.08");
    identity.ProtocolMajor = TWON_PROTOCOLMAJOR;
    identity.ProtocolMinor = TWON_PROTOCOLMINOR;
    identity.SupportedGroups = DG_CONTROL | DG_IMAGE;
    std::strcpy(identity.Manufacturer, "KESTRA");
    std::strcpy(identity.ProductFamily, "VX2917");
    std::strcpy(identity.ProductName, "VX2917");
    return identity;
}

}  // namespace twain
