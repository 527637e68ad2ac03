/*
 * Builds a zeroed identity with fixed version, language, country, protocol and groups, plus the
 * caller's product name. strncpy copies at most one byte less than the field, so the name stays
 * terminated.
 */
#include "standins/twain_app/stand_in_identity.h"

#include <cstring>

namespace twain {

TW_IDENTITY StandInIdentity(const char* productName) {
    TW_IDENTITY identity{};
    identity.Version.MajorNum = 1;
    identity.Version.MinorNum = 0;
    identity.Version.Language = TWLG_ENGLISH;
    identity.Version.Country = TWCY_USA;
    std::strcpy(identity.Version.Info, "1.0");
    identity.ProtocolMajor = TWON_PROTOCOLMAJOR;
    identity.ProtocolMinor = TWON_PROTOCOLMINOR;
    identity.SupportedGroups = DG_CONTROL | DG_IMAGE;
    std::strcpy(identity.Manufacturer, "VX2917 Stand-ins");
    std::strcpy(identity.ProductFamily, "VX2917");
    std::strncpy(identity.ProductName, productName, sizeof identity.ProductName - 1);
    return identity;
}

}  // namespace twain
