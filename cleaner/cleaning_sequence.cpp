/*
 * Carries out the cleaner's pass through the CleanerSystem interfaces, so all registry, file and
 * process work goes through sys_. RunCleaning asks first, then runs three steps in a fixed order:
 * device keys, INF files, uninstaller. RemoveInfFiles must run before any file removal because it
 * is what sets attribTool_, which RemoveReadOnlyFile reads. Each step quietly gives up on a value
 * that cannot be read or does not fit its buffer, and the later steps still run.
 */
#include "cleaner/cleaning_sequence.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <optional>
#include <string_view>

#include "catalogue/file_name_rules.h"
#include "cleaner/messages.h"
#include "cleaner/uninstall_command.h"

namespace vx {
namespace {

// Buffer sizes of the cleaner, counted with the terminating NUL. A name, path or
// value that does not fit is treated like one that cannot be read: skipped.
constexpr std::size_t kKeyNameCapacity = 128;
constexpr std::size_t kClassPathCapacity = 500;
constexpr std::size_t kFilePathCapacity = 128;
constexpr std::size_t kValueCapacity = 128;
constexpr std::size_t kUninstallCapacity = 200;

constexpr const char kDriverClassRoot[] = "System\\CurrentControlSet\\Services\\Class\\";
constexpr const char kImageClassInstance[] =
    "SYSTEM\\CurrentControlSet\\control\\class\\{6bdd1fc6-810f-11d0-bec7-08002be2092f}\\000";
constexpr const char kUninstallKey[] =
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\VX2917";
constexpr std::array<const char*, 2> kUsbDeviceKeys = {"Enum\\USB\\VID_0D96&PID_4100",
                                                       "Enum\\USB\\VID_0D96&PID_4102"};

// Mirrors a fixed-size buffer: the text fits only if it leaves room for a NUL. With capacity 128,
// a 127-character string passes and a 128-character one gives nullopt.
std::optional<std::string> Fitting(std::string text, std::size_t capacity) {
    if (text.size() + 1 > capacity)
        return std::nullopt;
    return text;
}

// Quotes a path that contains a space, so the started program sees it as one argument.
std::string QuotedIfBlank(const std::string& text) {
    return text.find(' ') == std::string::npos ? text : '"' + text + '"';
}

class Cleaner {
  public:
    explicit Cleaner(CleanerSystem& system) : sys_(system) {}

    // For each device key, tries instances INST_0 to INST_9 and then deletes the device key
    // itself. The instances' Driver values must be read before their parent key is deleted.
    void RemoveUsbDevices() {
        for (const char* device : kUsbDeviceKeys) {
            for (char digit = '0'; digit <= '9'; ++digit) {
                RemoveDriverClassOf(std::string(device) + "\\INST_" + digit);
            }
            sys_.registry.DeleteKey(device);
        }
    }

    void RemoveInfFiles() {
        const auto windows = sys_.files.WindowsDirectory(kFilePathCapacity);
        if (!windows)
            return;
        // Kept even when the INF folder path below does not fit. Without it, RemoveReadOnlyFile
        // skips the attribute step and only tries the deletion.
        attribTool_ = Fitting(*windows + "\\system32\\attrib.exe", kFilePathCapacity);
        const auto infFolder = Fitting(*windows + "\\inf\\", kFilePathCapacity);
        if (!infFolder)
            return;
        if (auto stored = Fitting(*infFolder + "other\\MicrosoftVX2917.inf", kFilePathCapacity)) {
            sys_.files.RemoveFile(*stored);
        }
        for (char digit = '0'; digit <= '9'; ++digit) {
            // The digit is appended to an instance path that already ends in "000", so instances
            // 0000 to 0009 are checked.
            RemoveInfOfImageInstance(*infFolder, std::string(kImageClassInstance) + digit);
        }
    }

    void StartUninstaller() {
        std::optional<std::string> command;
        if (auto key = sys_.registry.OpenForQuery(kUninstallKey)) {
            command = key->ReadString("UninstallString", kUninstallCapacity);
        }
        if (!command)
            return;
        const UninstallLaunch launch = SplitUninstallCommand(*command);
        sys_.programs.Start(launch.program, launch.commandLine, /*wait=*/false);
    }

  private:
    // Deletes the key named by the instance's Driver value under kDriverClassRoot. If the instance
    // path, the value or the joined path exceeds its buffer, nothing is deleted.
    void RemoveDriverClassOf(const std::string& instanceKey) {
        if (!Fitting(instanceKey, kKeyNameCapacity))
            return;
        auto key = sys_.registry.OpenForQuery(instanceKey);
        if (!key)
            return;
        const auto driver = key->ReadString("Driver", kValueCapacity);
        if (!driver)
            return;
        if (auto classKey = Fitting(kDriverClassRoot + *driver, kClassPathCapacity)) {
            sys_.registry.DeleteKey(*classKey);
        }
    }

    // Acts only where DriverDesc equals kCameraModel exactly and InfPath passes IsBareInfFileName,
    // so the INF folder plus the name stays inside that folder. The PNF twin is tried only after
    // the INF.
    void RemoveInfOfImageInstance(const std::string& infFolder, const std::string& instanceKey) {
        auto key = sys_.registry.OpenForQuery(instanceKey);
        if (!key)
            return;
        const auto description = key->ReadString("DriverDesc", kValueCapacity);
        if (!description || *description != kCameraModel)
            return;
        const auto infName = key->ReadString("InfPath", kValueCapacity);
        if (!infName || !IsBareInfFileName(*infName))
            return;

        const auto infPath = Fitting(infFolder + *infName, kFilePathCapacity);
        if (!infPath)
            return;
        RemoveReadOnlyFile(*infPath);

        const std::string twin = PnfTwinName(*infName);
        if (twin.empty())
            return;
        const auto pnfPath = Fitting(infFolder + twin, kFilePathCapacity);
        if (!pnfPath)
            return;
        RemoveReadOnlyFile(*pnfPath);
    }

    // The attribute tool runs with wait=true so the read-only flag is cleared before the deletion
    // is tried. The deletion is tried whether or not the tool ran.
    void RemoveReadOnlyFile(const std::string& path) {
        if (attribTool_) {
            const std::string commandLine =
                QuotedIfBlank(*attribTool_) + " -r " + QuotedIfBlank(path);
            sys_.programs.Start(*attribTool_, commandLine, /*wait=*/true);
        }
        sys_.files.RemoveFile(path);
    }

    CleanerSystem& sys_;
    std::optional<std::string> attribTool_;
};

}  // namespace

bool IsBareInfFileName(const std::string& value) {
    constexpr std::string_view kExtension = ".inf";
    if (value.size() <= kExtension.size() || !IsSafeFileName(value))
        return false;
    const std::string_view tail = std::string_view(value).substr(value.size() - kExtension.size());
    // Only the value's characters are lowered, since kExtension is already lower case. "OEM3.INF"
    // and "oem3.Inf" both pass, while ".inf" alone was rejected above.
    return std::equal(tail.begin(), tail.end(), kExtension.begin(), [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) == b;
    });
}

std::string PnfTwinName(const std::string& infName) {
    const auto dot = infName.find_last_of('.');
    const auto slash = infName.find_last_of("\\/");
    // Empty when there is no dot, when the last dot lies in a folder part ("a.b\c"), or when the
    // dot ends the name ("oem3.").
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash) ||
        dot + 1 >= infName.size()) {
        return {};
    }
    std::string twin = infName;
    twin[dot + 1] = 'P';
    return twin;
}

bool RunCleaning(CleanerSystem& system) {
    if (!system.user.AskYesNo(kTextConfirmRemoval))
        return false;
    Cleaner cleaner(system);
    cleaner.RemoveUsbDevices();
    cleaner.RemoveInfFiles();
    cleaner.StartUninstaller();
    return true;
}

}  // namespace vx
