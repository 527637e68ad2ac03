/*
 * Lets the test process find and wait for other processes' windows and inspect registry state.
 * FindDialogs passes a DialogSearch through EnumWindows's LPARAM to gather top-level dialogs by
 * caption and, optionally, by process. The Wait functions poll every 20 ms until a GetTickCount64
 * deadline. The registry helpers read and delete keys under Software\Classes.
 * StillImageRegistrySettings writes values under a per-user key for its lifetime and deletes only
 * those values afterwards.
 */
#include "tests/standalone_wine/pelorin_windows.h"

#include "tests/wine_support/window_text.h"

#include <utility>

namespace vx::test {
namespace {

// The per-user key that StillImageRegistrySettings writes its values into and later deletes them
// from.
constexpr char kStandInKey[] = "Software\\VX2917 Stand-ins\\Still Image";

// Carries the search criteria in and the matches out through EnumWindows's LPARAM. A processId of
// 0 accepts windows of any process.
struct DialogSearch {
    std::string caption;
    DWORD processId;
    std::vector<HWND> found;
};

// Returning TRUE on every window keeps the enumeration going, so every match is collected, not
// just the first.
BOOL CALLBACK VisitTopLevel(HWND window, LPARAM search) {
    auto& s = *reinterpret_cast<DialogSearch*>(search);
    if (ClassNameOf(window) == "#32770" && WindowText(window) == s.caption &&
        (s.processId == 0 || ProcessOf(window) == s.processId))
        s.found.push_back(window);
    return TRUE;
}

BOOL CALLBACK VisitChild(HWND window, LPARAM texts) {
    reinterpret_cast<std::vector<std::string>*>(texts)->push_back(WindowText(window));
    return TRUE;
}

}  // namespace

std::vector<HWND> FindDialogs(const std::string& caption, DWORD processId) {
    DialogSearch search{caption, processId, {}};
    EnumWindows(&VisitTopLevel, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// The do-while makes at least one search even when timeLimitMs is 0. When several dialogs match,
// the first one in enumeration order is returned.
HWND WaitForDialog(const std::string& caption, DWORD processId, DWORD timeLimitMs) {
    const ULONGLONG end = GetTickCount64() + timeLimitMs;
    do {
        const std::vector<HWND> found = FindDialogs(caption, processId);
        if (!found.empty())
            return found.front();
        Sleep(20);
    } while (GetTickCount64() < end);
    return nullptr;
}

bool WaitForVisibility(HWND window, bool visible, DWORD timeLimitMs) {
    const ULONGLONG end = GetTickCount64() + timeLimitMs;
    do {
        // IsWindowVisible returns a BOOL that may be any nonzero value, so it is compared with
        // FALSE instead of with TRUE.
        if ((IsWindowVisible(window) != FALSE) == visible)
            return true;
        Sleep(20);
    } while (GetTickCount64() < end);
    return false;
}

DWORD ProcessOf(HWND window) {
    // This stays 0 unless GetWindowThreadProcessId fills it in.
    DWORD processId = 0;
    GetWindowThreadProcessId(window, &processId);
    return processId;
}

bool WaitForProcessEnd(DWORD processId, DWORD timeLimitMs) {
    HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, processId);
    // A process that cannot be opened is taken as already ended.
    if (process == nullptr)
        return true;  // already gone
    const bool ended = WaitForSingleObject(process, timeLimitMs) == WAIT_OBJECT_0;
    CloseHandle(process);
    return ended;
}

std::vector<std::string> ChildTexts(HWND window) {
    std::vector<std::string> texts;
    EnumChildWindows(window, &VisitChild, reinterpret_cast<LPARAM>(&texts));
    return texts;
}

// The size is in bytes and RRF_RT_REG_SZ accepts only string values. Any failure, including a
// value of another type, gives "(missing)".
std::string ClassesDefault(const std::string& key, HKEY root) {
    char value[1024] = {};
    DWORD size = sizeof value;
    const std::string path = "Software\\Classes\\" + key;
    if (RegGetValueA(root, path.c_str(), nullptr, RRF_RT_REG_SZ, nullptr, value, &size) !=
        ERROR_SUCCESS)
        return "(missing)";
    return value;
}

void DeleteClassEntries(const std::string& progId, const std::string& classId) {
    for (HKEY root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER}) {
        for (const std::string& key : {progId, "CLSID\\" + classId}) {
            const std::string path = "Software\\Classes\\" + key;
            // Return values are ignored, so keys that do not exist in either root pass without
            // error.
            RegDeleteTreeA(root, path.c_str());
            RegDeleteKeyA(root, path.c_str());
        }
    }
}

StillImageRegistrySettings::StillImageRegistrySettings(
    const std::vector<std::pair<std::string, std::string>>& values) {
    for (const auto& [name, value] : values) {
        // The length passed is value.size()+1 so that the terminating NUL is stored, as REG_SZ
        // data expects.
        RegSetKeyValueA(HKEY_CURRENT_USER, kStandInKey, name.c_str(), REG_SZ, value.c_str(),
                        static_cast<DWORD>(value.size() + 1));
        names_.push_back(name);
    }
}

StillImageRegistrySettings::~StillImageRegistrySettings() {
    HKEY key = nullptr;
    // KEY_SET_VALUE is enough to delete values. If the key cannot be opened, nothing is removed,
    // and the key itself is never deleted.
    if (RegOpenKeyExA(HKEY_CURRENT_USER, kStandInKey, 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS)
        return;
    for (const std::string& name : names_)
        RegDeleteValueA(key, name.c_str());
    RegCloseKey(key);
}

}  // namespace vx::test
