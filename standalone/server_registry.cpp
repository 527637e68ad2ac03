/*
 * Implements the class registry on the Win32 registry: writes go below a scope's Software\Classes,
 * and lookups read the merged HKEY_CLASSES_ROOT view.
 */
#include "standalone/server_registry.h"

#include <objbase.h>

#include <string>

#include "winkit/registry_key.h"

std::string ClassIdText(const CLSID& classId) {
    wchar_t wide[40] = {};
    // Forty wide characters hold the 38-character braced form and its terminator; a result of zero
    // means it did not fit.
    if (StringFromGUID2(classId, wide, 40) == 0)
        return {};
    char text[40] = {};
    WideCharToMultiByte(CP_ACP, 0, wide, -1, text, sizeof text, nullptr, nullptr);
    return text;
}

bool Win32ClassRegistry::Write(Scope scope, const vx::RegistryEntry& entry) {
    HKEY root = scope == Scope::User ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE;
    const winkit::RegistryKey key =
        winkit::RegistryKey::Create(root, "Software\\Classes\\" + entry.key, KEY_SET_VALUE);
    return key.WriteString("", entry.value);  // the key's default value
}

std::optional<std::string> Win32ClassRegistry::LookUp(const std::string& key) {
    char value[1024] = {};
    DWORD size = sizeof value;
    // Only string values are accepted; a missing key, a value of another type or a value over 1024
    // bytes gives no value.
    if (RegGetValueA(HKEY_CLASSES_ROOT, key.c_str(), nullptr, RRF_RT_REG_SZ, nullptr, value,
                     &size) != ERROR_SUCCESS)
        return std::nullopt;
    return std::string(value);
}
