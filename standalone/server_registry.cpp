#include "standalone/server_registry.h"

#include <objbase.h>

#include <string>

std::string ClassIdText(const CLSID& classId) {
    wchar_t wide[40] = {};
    if (StringFromGUID2(classId, wide, 40) == 0)
        return {};
    char text[40] = {};
    WideCharToMultiByte(CP_ACP, 0, wide, -1, text, sizeof text, nullptr, nullptr);
    return text;
}

bool Win32ClassRegistry::Write(Scope scope, const vx::RegistryEntry& entry) {
    HKEY root = scope == Scope::User ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE;
    HKEY handle = nullptr;
    const std::string path = "Software\\Classes\\" + entry.key;
    if (RegCreateKeyExA(root, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_SET_VALUE,
                        nullptr, &handle, nullptr) != ERROR_SUCCESS)
        return false;
    const LONG written = RegSetValueExA(handle, nullptr, 0, REG_SZ,
                                        reinterpret_cast<const BYTE*>(entry.value.c_str()),
                                        static_cast<DWORD>(entry.value.size() + 1));
    RegCloseKey(handle);
    return written == ERROR_SUCCESS;
}

std::optional<std::string> Win32ClassRegistry::LookUp(const std::string& key) {
    char value[1024] = {};
    DWORD size = sizeof value;
    if (RegGetValueA(HKEY_CLASSES_ROOT, key.c_str(), nullptr, RRF_RT_REG_SZ, nullptr, value,
                     &size) != ERROR_SUCCESS)
        return std::nullopt;
    return std::string(value);
}
