#include "standalone/server_registry.h"

#include <objbase.h>

#include <string>

#include "standalone/server_registration.h"

namespace {

std::string ClassIdText(const CLSID& classId) {
    wchar_t wide[40] = {};
    if (StringFromGUID2(classId, wide, 40) == 0)
        return {};
    char text[40] = {};
    WideCharToMultiByte(CP_ACP, 0, wide, -1, text, sizeof text, nullptr, nullptr);
    return text;
}

bool WriteDefaultValue(const std::string& key, const std::string& value) {
    HKEY handle = nullptr;
    const std::string path = "Software\\Classes\\" + key;
    if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                        KEY_SET_VALUE, nullptr, &handle, nullptr) != ERROR_SUCCESS)
        return false;
    const LONG written =
        RegSetValueExA(handle, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                       static_cast<DWORD>(value.size() + 1));
    RegCloseKey(handle);
    return written == ERROR_SUCCESS;
}

}  // namespace

bool WriteLocalServerEntries(const char* progId, const CLSID& classId, const char* programPath) {
    const std::string classText = ClassIdText(classId);
    if (classText.empty())
        return false;
    bool all = true;
    for (const vx::RegistryEntry& entry : vx::LocalServerEntries(progId, classText, programPath))
        all = WriteDefaultValue(entry.key, entry.value) && all;
    return all;
}
