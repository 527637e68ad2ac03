#pragma once
// Finding and driving the windows of running Pelorin copies from the test process:
// the main dialog by caption and process, its about box, the registry entries the
// program writes, and waiting for a copy to end.

#include <windows.h>

#include <string>
#include <vector>

namespace vx::test {

inline constexpr char kBrowserCaption[] = "VX2917  V2.08 -- KESTRA";
inline constexpr char kAboutCaption[] = "About VX2917";
inline constexpr char kProgramCaption[] = "Pelorin";  // message boxes
inline constexpr char kStartUpMessage[] =
    "Can not find digital camera!\nTIP:\n(1)Please restart your computer.\n(2)Check if digital "
    "camera is powered on already.\n(3)Check if the USB cable is connected properly.\n(4)Turn "
    "off camera. Reset and plug it again.";

// Top-level dialogs (#32770) with this caption, of one process (0: any), shown or not.
std::vector<HWND> FindDialogs(const std::string& caption, DWORD processId);
// Waits up to `timeLimitMs` for one; null when none came.
HWND WaitForDialog(const std::string& caption, DWORD processId, DWORD timeLimitMs);
// Polls until the window's visibility is `visible`; false when it never was in time.
bool WaitForVisibility(HWND window, bool visible, DWORD timeLimitMs);
DWORD ProcessOf(HWND window);
// Waits for a process to end; false when it still runs after the time limit.
bool WaitForProcessEnd(DWORD processId, DWORD timeLimitMs);
// The texts of a window's children, in window order.
std::vector<std::string> ChildTexts(HWND window);

// <root>\Software\Classes\<key> (the machine's by default): its default value, or
// "(missing)".
std::string ClassesDefault(const std::string& key, HKEY root = HKEY_LOCAL_MACHINE);
// Removes the program's class entries (the ProgID key and the class id key), the
// machine's and the user's.
void DeleteClassEntries(const std::string& progId, const std::string& classId);

// The stand-in Still Image settings a copy started by the system reads (it inherits no
// environment): set while the object lives, removed with it.
class StillImageRegistrySettings {
  public:
    explicit StillImageRegistrySettings(const std::vector<std::pair<std::string, std::string>>&);
    ~StillImageRegistrySettings();
    StillImageRegistrySettings(const StillImageRegistrySettings&) = delete;
    StillImageRegistrySettings& operator=(const StillImageRegistrySettings&) = delete;

  private:
    std::vector<std::string> names_;
};

}  // namespace vx::test
