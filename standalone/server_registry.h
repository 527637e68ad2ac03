#pragma once
// The platform's class registry: entries under HKEY_CURRENT_USER\Software\Classes and
// HKEY_LOCAL_MACHINE\Software\Classes, looked up through HKEY_CLASSES_ROOT as the
// system's class lookup does.

#include <windows.h>

#include "standalone/server_registration.h"

class Win32ClassRegistry final : public vx::ClassRegistry {
  public:
    bool Write(Scope scope, const vx::RegistryEntry& entry) override;
    std::optional<std::string> LookUp(const std::string& key) override;
};

// The class id in registry form ("{...}"); empty if it cannot be formatted.
std::string ClassIdText(const CLSID& classId);
