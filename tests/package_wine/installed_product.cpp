/*
 * Builds the paths where this architecture's package puts things, and wraps the
 * HKEY_LOCAL_MACHINE, Windows Installer and shell-link calls the package tests use. Folder paths
 * come from shell folder IDs or the Windows and system folders, with the product's folder name
 * appended. The registry helpers open keys without view flags, so a 32-bit program reads and
 * writes its redirected 32-bit view. Failures come back as an empty string, nothing, false or an
 * empty list, and nothing is thrown.
 */
#include "tests/package_wine/installed_product.h"

#include <msi.h>
#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>

namespace vx::test {
namespace {

// Returns an empty string when the folder cannot be resolved, so ProgramDir would then yield just
// "\VX2917".
std::string ShellFolder(int id) {
    char path[MAX_PATH] = {};
    if (FAILED(SHGetFolderPathA(nullptr, id, nullptr, SHGFP_TYPE_CURRENT, path)))
        return {};
    return path;
}

}  // namespace

std::string WindowsDir() {
    char dir[MAX_PATH] = {};
    GetWindowsDirectoryA(dir, MAX_PATH);
    return dir;
}

std::string SystemDir() {
    char dir[MAX_PATH] = {};
    // A 32-bit program on 64-bit Windows: its system folder by its own name (SysWOW64),
    // the name a 32-bit package writes for it; system32 is redirected there anyway.
    if (!kWin64 && GetSystemWow64DirectoryA(dir, MAX_PATH) != 0)
        return dir;
    // Reached by a 64-bit program, or by a 32-bit one where the WOW64 call returns 0, as on 32-bit
    // Windows.
    GetSystemDirectoryA(dir, MAX_PATH);
    return dir;
}

std::string ProgramDir() {
    return ShellFolder(CSIDL_PROGRAM_FILES) + "\\VX2917";
}

std::string DataSourceDir() {
    return WindowsDir() + (kWin64 ? "\\twain_64" : "\\twain_32") + "\\VX2917";
}

std::vector<std::string> ProgramMenus() {
    return {ShellFolder(CSIDL_COMMON_PROGRAMS), ShellFolder(CSIDL_PROGRAMS)};
}

std::optional<std::string> MenuFolder() {
    // The all-users menu is tried first, and the first existing folder wins.
    for (const std::string& menu : ProgramMenus()) {
        const std::string folder = menu + "\\" + kProductName;
        if (FolderExists(folder))
            return folder;
    }
    return std::nullopt;
}

std::optional<std::string> ReadString(const std::string& key, const std::string& name) {
    // A value longer than 1024 bytes makes the call fail, which reads as nothing; an empty name
    // reads the key's default value.
    char value[1024] = {};
    DWORD size = sizeof value;
    if (RegGetValueA(HKEY_LOCAL_MACHINE, key.c_str(), name.empty() ? nullptr : name.c_str(),
                     RRF_RT_REG_SZ, nullptr, value, &size) != ERROR_SUCCESS)
        return std::nullopt;
    return std::string(value);
}

bool KeyExists(const std::string& key) {
    HKEY handle = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_READ, &handle) != ERROR_SUCCESS)
        return false;
    RegCloseKey(handle);
    return true;
}

void SetString(const std::string& key, const std::string& name, const std::string& value) {
    HKEY handle = nullptr;
    if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, key.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                        &handle, nullptr) != ERROR_SUCCESS)
        return;
    // The size includes the terminating NUL, so "keep" is stored as 5 bytes.
    RegSetValueExA(handle, name.empty() ? nullptr : name.c_str(), 0, REG_SZ,
                   reinterpret_cast<const BYTE*>(value.c_str()),
                   static_cast<DWORD>(value.size() + 1));
    RegCloseKey(handle);
}

void DeleteTree(const std::string& key) {
    RegDeleteTreeA(HKEY_LOCAL_MACHINE, key.c_str());
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, key.c_str());
}

std::vector<std::string> InstalledProductCodes() {
    std::vector<std::string> codes;
    // 38 characters of a braced GUID plus the NUL.
    char code[39] = {};
    for (DWORD i = 0; MsiEnumRelatedProductsA(kUpgradeCode, 0, i, code) == ERROR_SUCCESS; ++i)
        codes.push_back(code);
    return codes;
}

// Needs COM initialised on this thread, as the fixture's SetUp does with CoInitialize.
std::optional<std::string> ShortcutTarget(const std::string& link) {
    IShellLinkA* shellLink = nullptr;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                reinterpret_cast<void**>(&shellLink))))
        return std::nullopt;
    std::optional<std::string> target;
    IPersistFile* file = nullptr;
    if (SUCCEEDED(shellLink->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
        wchar_t wide[MAX_PATH] = {};
        // IPersistFile::Load takes a wide path, so the ANSI path is converted with the active code
        // page.
        MultiByteToWideChar(CP_ACP, 0, link.c_str(), -1, wide, MAX_PATH);
        char path[MAX_PATH] = {};
        if (SUCCEEDED(file->Load(wide, STGM_READ)) &&
            SUCCEEDED(shellLink->GetPath(path, MAX_PATH, nullptr, 0)))
            target = path;
        file->Release();
    }
    shellLink->Release();
    return target;
}

bool FolderExists(const std::string& path) {
    const DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

}  // namespace vx::test
