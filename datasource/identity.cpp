/*
 * Fills in the identity record that the source manager and applications see, leaving Id at zero
 * for the caller to set.
 */
#include "datasource/identity.h"

#include <cstring>

#include "resources/product_version.h"

namespace twain {

TW_IDENTITY ProductIdentity() {
    TW_IDENTITY identity{};
    identity.Version.MajorNum = VX_VERSION_MAJOR;
    identity.Version.MinorNum = VX_VERSION_MINOR;
    identity.Version.Language = TWLG_ENGLISH;
    identity.Version.Country = TWCY_USA;
    std::strcpy(identity.Version.Info, VX_VERSION_TEXT);
    identity.ProtocolMajor = TWON_PROTOCOLMAJOR;
    identity.ProtocolMinor = TWON_PROTOCOLMINOR;
    // Only control and image operations are announced, the same two groups the session dispatches.
    identity.SupportedGroups = DG_CONTROL | DG_IMAGE;
    std::strcpy(identity.Manufacturer, VX_COMPANY_NAME);
    std::strcpy(identity.ProductFamily, "VX2917");
    std::strcpy(identity.ProductName, "VX2917");
    return identity;
}

}  // namespace twain
