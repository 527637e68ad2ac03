#pragma once
// Where the package of this build's architecture puts things on the machine, as the
// running test program sees it: a 64-bit program sees the x64 package's places, a
// 32-bit one the x86 package's (its program files folder, twain_32, its registry view).
// Also the registry and shortcut reading the package tests need.

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

namespace vx::test {

inline constexpr bool kWin64 = sizeof(void*) == 8;
inline constexpr const char* kArch = kWin64 ? "x64" : "x86";
// The name in the list of installed programs and of the Start-menu folder.
inline constexpr const char* kProductName = kWin64 ? "VX2917 (64-bit)" : "VX2917";
inline constexpr const char* kUpgradeCode =
    kWin64 ? "{5E0A8C31-6F1D-4B2E-9C47-2A9B3D61F0E4}" : "{B7D24F6A-1C85-4E39-A0F2-6E8C5B137D92}";
inline constexpr char kUninstallKey[] =
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\VX2917";
inline constexpr char kClassId[] = "{A3B671B8-E597-473A-8EAC-108A998533A4}";

std::string WindowsDir();
// Where this architecture's msiexec.exe, start.exe, ... are: system32, or SysWOW64 for a
// 32-bit program on 64-bit Windows.
std::string SystemDir();
std::string ProgramDir();     // ...\VX2917 in this architecture's program files folder
std::string DataSourceDir();  // ...\twain_64\VX2917 or ...\twain_32\VX2917
// The Start-menu folders (all users', then the user's) where the package's folder may
// be: Windows Installer puts a machine-wide package's entries in the first, Wine in the
// second.
std::vector<std::string> ProgramMenus();
// The package's Start-menu folder where it exists, else nothing.
std::optional<std::string> MenuFolder();

// HKEY_LOCAL_MACHINE, in this program's registry view.
std::optional<std::string> ReadString(const std::string& key, const std::string& name);
bool KeyExists(const std::string& key);
void SetString(const std::string& key, const std::string& name, const std::string& value);
void DeleteTree(const std::string& key);

// The product codes installed under the package's upgrade code.
std::vector<std::string> InstalledProductCodes();
// What a shortcut file starts; nothing when it cannot be read.
std::optional<std::string> ShortcutTarget(const std::string& link);
bool FolderExists(const std::string& path);

}  // namespace vx::test
