// The installer package of this build's architecture under Wine, in a prefix made for
// this program alone (scripts/throwaway-prefix; an installer changes the machine):
// installed silently, used from the installed places (Pelorin on the USB stand-in, the
// automation class, a TWAIN application acquiring through the installed data source),
// upgraded and repaired, and removed by each route a user has: the Start-menu entry
// (Tidrek, which starts the registered uninstaller), the list of installed programs and
// msiexec. After each removal nothing of the package may remain, and the keys and files
// placed beside it must be untouched.
#include <windows.h>

#include <objbase.h>
#include <oleauto.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "tests/package_wine/installed_product.h"
#include "tests/picker_wine/picker_host.h"
#include "tests/picker_wine_handoff/expected_picture.h"
#include "tests/standalone_wine/pelorin_windows.h"
#include "tests/wine_support/bin_folder.h"
#include "tests/wine_support/files.h"
#include "tests/wine_support/message_boxes.h"
#include "tests/wine_support/program_run.h"
#include "tests/wine_support/screenshot.h"
#include "tests/wine_support/temp_folder.h"
#include "tests/wine_support/window_text.h"

namespace vx::test {
namespace {

constexpr DWORD kInstallMs = 180000;
constexpr DWORD kWindowMs = 20000;

std::string PackageIn(const std::string& folder, const std::string& version) {
    return BinFolder() + "..\\" + folder + "\\VX2917-" + version + "-" + kArch + ".msi";
}
// The package under test, and one of a lower version made for the upgrade.
std::string Package() {
    return PackageIn("package", VX_VERSION_TEXT);
}
std::string OlderPackage() {
    return PackageIn(VX_OLDER_PACKAGE_FOLDER, VX_OLDER_VERSION_TEXT);
}
// A file as the package carries it (the build stages them before packing).
std::string Packed(const std::string& name) {
    return BinFolder() + "..\\package\\VX2917-" VX_VERSION_TEXT "-" + kArch + "\\" + name;
}

RunResult RunSystem(const std::string& program, const std::string& arguments,
                    bool capture = false) {
    return RunProgram(
        SystemDir() + "\\" + program, arguments,
        RunOptions{.environment = {}, .timeLimitMs = kInstallMs, .captureOutput = capture});
}

void Install(const std::string& package) {
    const RunResult result = RunSystem("msiexec.exe", "/i \"" + package + "\" /qn");
    ASSERT_FALSE(result.timedOut);
    ASSERT_EQ(result.exitCode, 0u) << package;
}

// The entries of the list of installed programs that carry the product's name.
int EntriesInTheListOfPrograms() {
    const RunResult list = RunSystem("uninstaller.exe", "--list", true);
    const std::vector<std::string> lines = list.OutLines();
    return static_cast<int>(
        std::count(lines.begin(), lines.end(), std::string("VX2917|||") + kProductName));
}

// Everything of the package still on the machine, by name; empty once it is removed.
std::vector<std::string> PackageRemains() {
    std::vector<std::string> found;
    for (const std::string& path : {ProgramDir(), DataSourceDir()}) {
        if (GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES)
            found.push_back(path);
    }
    for (const std::string& menu : ProgramMenus()) {
        if (FolderExists(menu + "\\" + kProductName))
            found.push_back(menu + "\\" + kProductName);
    }
    for (const std::string& key :
         {std::string(kUninstallKey), std::string("Software\\Classes\\Pelorin.Application"),
          std::string("Software\\Classes\\CLSID\\") + kClassId,
          std::string("Software\\KESTRA\\") + kProductName}) {
        if (KeyExists(key))
            found.push_back("HKLM\\" + key);
    }
    for (const std::string& code : InstalledProductCodes())
        found.push_back("product " + code);
    return found;
}

// Files and keys beside the package's, named like its own, that no removal may touch.
class Decoys {
    static constexpr char kDecoyClass[] =
        "Software\\Classes\\CLSID\\{0B1D2C3E-4F50-4617-8293-A4B5C6D7E8F9}";

  public:
    Decoys() {
        files_ = {ProgramDir() + " Tools\\keep.txt", DataSourceDir() + "-keep.ds"};
        for (const std::string& menu : ProgramMenus())
            files_.push_back(menu + "\\VX2917 Tools\\keep.txt");
        for (const std::string& file : files_) {
            CreateDirectoryA(file.substr(0, file.find_last_of('\\')).c_str(), nullptr);
            WriteText(file, "keep\n");
        }
        keys_ = {{std::string(kUninstallKey) + " Tools", "DisplayName"},
                 {"Software\\Classes\\Pelorin.Other", ""},
                 {kDecoyClass + std::string("\\LocalServer32"), ""},
                 {"Software\\KESTRA Tools", "Keep"}};
        for (const auto& [key, name] : keys_)
            SetString(key, name, "keep");
    }
    ~Decoys() {
        for (const std::string& file : files_) {
            DeleteFileA(file.c_str());
            RemoveDirectoryA(file.substr(0, file.find_last_of('\\')).c_str());
        }
        for (const auto& [key, name] : keys_)
            DeleteTree(key);
        DeleteTree(kDecoyClass);
    }
    // What is no longer as it was made.
    std::vector<std::string> Touched() const {
        std::vector<std::string> touched;
        for (const std::string& file : files_) {
            if (ReadText(file) != "keep\n")
                touched.push_back(file);
        }
        for (const auto& [key, name] : keys_) {
            if (ReadString(key, name) != "keep")
                touched.push_back("HKLM\\" + key + " " + name);
        }
        return touched;
    }

  private:
    std::vector<std::string> files_;
    std::vector<std::pair<std::string, std::string>> keys_;
};

// The camera's driver entries that Tidrek removes (a driver class key named by a USB
// device instance, the stored copy of the INF file), and one of each it must leave.
class CameraDriverEntries {
  public:
    CameraDriverEntries() {
        SetString(kDevice + std::string("\\INST_0"), "Driver", "Image\\0001");
        SetString(kClassRoot + std::string("Image\\0001"), "DriverDesc", "VX2917");
        SetString(kClassRoot + std::string("Image\\0002"), "DriverDesc", "another camera");
        CreateDirectoryA((WindowsDir() + "\\inf\\other").c_str(), nullptr);
        WriteText(StoredInf(), "[Version]\n");
        WriteText(OtherInf(), "[Version]\n");
    }
    ~CameraDriverEntries() {
        DeleteTree("Enum\\USB\\VID_0D96&PID_4100");
        DeleteTree(kClassRoot + std::string("Image"));
        DeleteFileA(StoredInf().c_str());
        DeleteFileA(OtherInf().c_str());
    }
    static std::string StoredInf() { return WindowsDir() + "\\inf\\other\\MicrosoftVX2917.inf"; }
    static std::string OtherInf() { return WindowsDir() + "\\inf\\other\\Other.inf"; }

    static constexpr char kDevice[] = "Enum\\USB\\VID_0D96&PID_4100";
    static constexpr char kClassRoot[] = "System\\CurrentControlSet\\Services\\Class\\";
};

// The Still Image stand-in in the system folder, where an installed program finds it,
// chosen over Wine's own by a DLL override in the registry (a copy of Pelorin started
// for a client inherits no environment); Wine's own is put back afterwards.
class StillImageStandIn {
  public:
    StillImageStandIn() : system_(SystemDir() + "\\sti.dll"), saved_(system_ + ".vx-saved") {
        MoveFileExA(system_.c_str(), saved_.c_str(), MOVEFILE_REPLACE_EXISTING);
        CopyFileA(BinPath("sti.dll").c_str(), system_.c_str(), FALSE);
        RegSetKeyValueA(HKEY_CURRENT_USER, "Software\\Wine\\DllOverrides", "sti", REG_SZ, "native",
                        7);
    }
    ~StillImageStandIn() {
        RegDeleteKeyValueA(HKEY_CURRENT_USER, "Software\\Wine\\DllOverrides", "sti");
        MoveFileExA(saved_.c_str(), system_.c_str(), MOVEFILE_REPLACE_EXISTING);
    }

  private:
    std::string system_;
    std::string saved_;
};

class PackageOnWine : public testing::Test {
  protected:
    void SetUp() override {
        CoInitialize(nullptr);
        ASSERT_TRUE(FileExists(Package())) << Package();
        ASSERT_EQ(PackageRemains(), std::vector<std::string>{}) << "installed before the test";
    }
    void TearDown() override {
        // A test that failed half-way leaves the product installed: the next one
        // starts from a machine without it.
        for (const std::string& code : InstalledProductCodes())
            RunSystem("msiexec.exe", "/x" + code + " /qn");
        CoUninitialize();
    }

    static std::string ProductCode() {
        const std::vector<std::string> codes = InstalledProductCodes();
        return codes.size() == 1 ? codes[0] : "";
    }
};

// Silently installed: the files, the uninstall entry Tidrek reads, the automation
// class, the Start-menu entries; one entry in the list of installed programs.
TEST_F(PackageOnWine, InstallsSilentlyWhereItBelongs) {
    ASSERT_NO_FATAL_FAILURE(Install(Package()));
    const struct {
        std::string installed, packed;
    } files[] = {
        {ProgramDir() + "\\Pelorin.exe", "Pelorin.exe"},
        {ProgramDir() + "\\Quellam.dll", "Quellam.dll"},
        {ProgramDir() + "\\Tidrek.exe", "Tidrek.exe"},
        {DataSourceDir() + "\\VX2917.ds", "VX2917.ds"},
        {DataSourceDir() + "\\Quellam.dll", "Quellam.dll"},
    };
    for (const auto& file : files) {
        const Bytes packed = ReadBytes(Packed(file.packed));
        ASSERT_FALSE(packed.empty()) << Packed(file.packed);
        EXPECT_EQ(FirstDifference(packed, ReadBytes(file.installed)), "") << file.installed;
    }
    EXPECT_EQ(FileNames(ProgramDir()).size(), 3u);
    EXPECT_EQ(FileNames(DataSourceDir()).size(), 2u);

    const std::string code = ProductCode();
    ASSERT_FALSE(code.empty());
    // A program path without a blank, then the arguments: Tidrek splits there.
    EXPECT_EQ(ReadString(kUninstallKey, "UninstallString"),
              SystemDir() + "\\msiexec.exe /X" + code);
    EXPECT_EQ(ReadString(kUninstallKey, "DisplayName"), kProductName);
    EXPECT_EQ(ReadString(kUninstallKey, "DisplayVersion"), VX_VERSION_TEXT);
    EXPECT_EQ(ReadString(kUninstallKey, "Publisher"), "KESTRA");
    EXPECT_EQ(EntriesInTheListOfPrograms(), 1);

    const std::string classKey = std::string("Software\\Classes\\CLSID\\") + kClassId;
    EXPECT_EQ(ReadString("Software\\Classes\\Pelorin.Application\\CLSID", ""), kClassId);
    EXPECT_EQ(ReadString(classKey + "\\ProgID", ""), "Pelorin.Application");
    EXPECT_EQ(ReadString(classKey + "\\LocalServer32", ""),
              "\"" + ProgramDir() + "\\Pelorin.exe\"");

    const std::optional<std::string> menu = MenuFolder();
    ASSERT_TRUE(menu) << "no Start-menu folder " << kProductName;
    EXPECT_EQ(ShortcutTarget(*menu + "\\Pelorin.lnk"), ProgramDir() + "\\Pelorin.exe");
    EXPECT_EQ(ShortcutTarget(*menu + "\\Uninstall " + kProductName + ".lnk"),
              ProgramDir() + "\\Tidrek.exe");
    EXPECT_EQ(FileNames(*menu).size(), 2u);
}

// Started from its installed place, Pelorin opens on the USB camera with its grid
// full; a client creating Pelorin.Application gets the installed copy. The removal
// afterwards still takes everything, the entries the program wrote itself included.
TEST_F(PackageOnWine, PelorinRunsFromItsInstalledPlace) {
    ASSERT_NO_FATAL_FAILURE(Install(Package()));
    StillImageStandIn stillImage;
    const std::string program = ProgramDir() + "\\Pelorin.exe";
    {
        RunningProgram pelorin(program, "",
                               RunOptions{.environment = {{"VX_STI_CARD", TestCard("c30")},
                                                          {"VX_STI_DEVICES", "VX2917"}}});
        HWND dialog = WaitForDialog(kBrowserCaption, pelorin.ProcessId(), kWindowMs);
        ASSERT_NE(dialog, nullptr);
        ASSERT_TRUE(WaitForVisibility(dialog, true, kWindowMs));
        RedrawWindow(dialog, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
        Sleep(300);
        const Screenshot shot = CaptureClient(dialog);
        shot.WritePng(ScreenshotPath(std::string("installed-pelorin-") + kArch + ".png"));
        // Nine green labels: the pictures came over USB.
        for (int cell = 0; cell < 9; ++cell) {
            const int x = 14 + 120 * (cell % 3);
            const int y = 14 + 130 * (cell / 3);
            EXPECT_GT(shot.Count(RECT{x, y + 104, x + 110, y + 130}, Rgb{0, 225, 0}), 20)
                << "label of cell " << cell;
        }
        PostMessageA(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
        EXPECT_FALSE(pelorin.Finish().timedOut);
    }
    {
        StillImageRegistrySettings card({{"Card", TestCard("c30")}, {"Devices", "VX2917"}});
        CLSID classId{};
        ASSERT_EQ(CLSIDFromProgID(L"Pelorin.Application", &classId), S_OK);
        IDispatch* object = nullptr;
        ASSERT_EQ(CoCreateInstance(classId, nullptr, CLSCTX_LOCAL_SERVER, IID_IDispatch,
                                   reinterpret_cast<void**>(&object)),
                  S_OK);
        HWND dialog = WaitForDialog(kBrowserCaption, 0, kWindowMs);
        ASSERT_NE(dialog, nullptr);
        const DWORD server = ProcessOf(dialog);
        HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, server);
        char image[MAX_PATH] = {};
        DWORD size = MAX_PATH;
        ASSERT_TRUE(QueryFullProcessImageNameA(process, 0, image, &size));
        CloseHandle(process);
        EXPECT_STRCASEEQ(image, program.c_str());
        object->Release();
        EXPECT_TRUE(WaitForProcessEnd(server, kWindowMs));
    }
    Decoys decoys;
    const RunResult removal = RunSystem("msiexec.exe", "/x \"" + Package() + "\" /qn");
    EXPECT_EQ(removal.exitCode, 0u);
    EXPECT_EQ(PackageRemains(), std::vector<std::string>{});
    EXPECT_EQ(decoys.Touched(), std::vector<std::string>{});
}

// The captions and texts of a process's visible windows (a box left open is the usual
// reason for a hang), for a failure message.
BOOL CALLBACK CollectVisible(HWND window, LPARAM found) {
    auto& [processId, text] = *reinterpret_cast<std::pair<DWORD, std::string>*>(found);
    if (IsWindowVisible(window) && ProcessOf(window) == processId) {
        text += " [" + WindowText(window);
        for (const std::string& child : ChildTexts(window))
            text += " | " + child;
        text += "]";
    }
    return TRUE;
}

std::string VisibleWindowsOf(DWORD processId) {
    std::pair<DWORD, std::string> found{processId, ""};
    EnumWindows(CollectVisible, reinterpret_cast<LPARAM>(&found));
    return found.second;
}

// Wine spells the drive of a path in lower case now and then: paths compare in lower case.
std::string Lower(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

bool WaitUntil(const std::function<bool()>& condition, DWORD timeLimitMs) {
    const ULONGLONG end = GetTickCount64() + timeLimitMs;
    while (!condition()) {
        if (GetTickCount64() >= end)
            return false;
        Sleep(50);
    }
    return true;
}

// The platform's source manager (Wine 8's) loads only sane.ds from the TWAIN folder:
// the installed source is linked there (a hard link: the same file), with the installed
// Quellam.dll linked beside it, since the source loads the library from its own folder
// only, while the object lives.
class ManagerSeesInstalledSource {
  public:
    ManagerSeesInstalledSource() {
        links_ = {{Link("sane.ds"), DataSourceDir() + "\\VX2917.ds"},
                  {Link("Quellam.dll"), DataSourceDir() + "\\Quellam.dll"}};
        for (const auto& [link, target] : links_) {
            MoveFileExA(link.c_str(), (link + ".vx-saved").c_str(), MOVEFILE_REPLACE_EXISTING);
            ok_ = CreateHardLinkA(link.c_str(), target.c_str(), nullptr) && ok_;
        }
    }
    ~ManagerSeesInstalledSource() {
        for (const auto& [link, target] : links_) {
            DeleteFileA(link.c_str());
            MoveFileExA((link + ".vx-saved").c_str(), link.c_str(), MOVEFILE_REPLACE_EXISTING);
        }
    }
    bool ok() const { return ok_; }
    // A file of the manager's folder (twain_64 or twain_32).
    static std::string Link(const std::string& name) {
        return WindowsDir() + (kWin64 ? "\\twain_64\\" : "\\twain_32\\") + name;
    }

  private:
    std::vector<std::pair<std::string, std::string>> links_;
    bool ok_ = true;
};

// A TWAIN application acquires a picture through the installed data source and its
// installed Quellam.dll: the application runs from a folder of its own, so no other
// copy of the library lies on its search path.
TEST_F(PackageOnWine, TwainApplicationAcquiresThroughTheInstalledSource) {
    ASSERT_NO_FATAL_FAILURE(Install(Package()));
    StillImageStandIn stillImage;
    TempFolder work("acquire");
    const std::string card = work / "card";
    CopyCard("c30", card, 3);
    const std::string out = work / "out";
    CreateDirectoryA(out.c_str(), nullptr);
    const std::string app = work / "twain_app.exe";
    ASSERT_TRUE(CopyFileA(BinPath("twain_app.exe").c_str(), app.c_str(), FALSE));
    const std::string log = work / "source.log";
    {
        ManagerSeesInstalledSource linked;
        ASSERT_TRUE(linked.ok());
        const Environment environment = {
            {"VX_TWAIN_LOG", log}, {"VX_STI_CARD", card}, {"VX_STI_DEVICES", "VX2917"}};
        for (const auto& [name, value] : environment)
            SetEnvironmentVariableA(name.c_str(), value.c_str());
        // Not in a job: a Wine service the application happens to start first would
        // keep the job open after it ended.
        std::string command = "\"" + app + "\" \"" + out + "\" --time-limit 60";
        STARTUPINFOA startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION started{};
        ASSERT_TRUE(CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                   work.Path().c_str(), &startup, &started));
        CloseHandle(started.hThread);
        for (const auto& variable : environment)
            SetEnvironmentVariableA(variable.first.c_str(), nullptr);
        HWND picker = WaitForDialog(kBrowserCaption, started.dwProcessId, 60000);
        if (picker != nullptr) {
            // Ready once the start-up download is over and the connection made: the
            // progress window gone, the command controls enabled again. Then select the first
            // picture (a control-click adds it to the empty selection), acquire it.
            EXPECT_TRUE(WaitUntil(
                [&] {
                    const std::vector<HWND> progress =
                        FindDialogs("Downloading...", started.dwProcessId);
                    // UI_CONNECT has returned (its log line is written then).
                    const bool connected = ReadText(log).find("UI_CONNECT") != std::string::npos;
                    return connected && IsWindowVisible(picker) &&
                           IsWindowEnabled(GetDlgItem(picker, 1001)) &&
                           std::none_of(progress.begin(), progress.end(),
                                        [](HWND w) { return IsWindowVisible(w) != FALSE; });
                },
                60000))
                << "the picker never got ready; its windows:"
                << VisibleWindowsOf(started.dwProcessId) << "\nthe source's log:\n"
                << ReadText(log);
            const LPARAM at = MAKELPARAM(21 + 43, 35 + 31);
            PostMessageA(picker, WM_LBUTTONDOWN, MK_LBUTTON | MK_CONTROL, at);
            PostMessageA(picker, WM_LBUTTONUP, MK_CONTROL, at);
            PostMessageA(picker, WM_COMMAND, MAKEWPARAM(1001, BN_CLICKED),
                         reinterpret_cast<LPARAM>(GetDlgItem(picker, 1001)));
        }
        const bool ended = WaitForSingleObject(started.hProcess, 60000) == WAIT_OBJECT_0;
        std::string windows;
        if (!ended) {
            windows = VisibleWindowsOf(started.dwProcessId);
            TerminateProcess(started.hProcess, 99);
        }
        DWORD exitCode = 0;
        GetExitCodeProcess(started.hProcess, &exitCode);
        CloseHandle(started.hProcess);
        ASSERT_NE(picker, nullptr) << "no picker window in the application";
        ASSERT_TRUE(ended) << "the application hung; its windows:" << windows;
        EXPECT_EQ(exitCode, 0u);
    }
    const std::vector<std::string> names = CardPictureNames(card);
    ASSERT_FALSE(names.empty());
    const Bytes expected = ExpectedPicture(card + "\\" + names[0] + ".JPG");
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(FirstDifference(expected, BmpWithoutFileHeader(ReadBytes(out + "\\image_01.bmp"))),
              "");
    EXPECT_FALSE(FileExists(out + "\\image_02.bmp"));
    // The source loaded the library beside it, which is the installed one.
    EXPECT_NE(Lower(ReadText(log))
                  .find(Lower("LoadLibrary - " + ManagerSeesInstalledSource::Link("Quellam.dll") +
                              " -> loaded")),
              std::string::npos)
        << ReadText(log);
}

// The Start-menu entry runs Tidrek: one question, the camera's driver entries go, and
// the uninstaller it starts from the uninstall entry removes the package; everything
// ends (nothing starts itself again).
TEST_F(PackageOnWine, RemovedThroughTheStartMenuEntry) {
    ASSERT_NO_FATAL_FAILURE(Install(Package()));
    const std::optional<std::string> menu = MenuFolder();
    ASSERT_TRUE(menu);
    Decoys decoys;
    CameraDriverEntries camera;
    RunningProgram shell(SystemDir() + "\\start.exe",
                         "/wait \"" + *menu + "\\Uninstall " + kProductName + ".lnk\"",
                         RunOptions{.environment = {}, .timeLimitMs = kInstallMs});
    const std::optional<BoxSeen> box = AnswerBox({"Tidrek", 0}, IDYES, kWindowMs);
    ASSERT_TRUE(box) << "Tidrek asked nothing";
    EXPECT_EQ(box->text, "Confirm Device Removal ?");
    const RunResult result = shell.Finish();
    EXPECT_FALSE(result.timedOut) << "the removal did not end";

    EXPECT_EQ(PackageRemains(), std::vector<std::string>{});
    EXPECT_EQ(decoys.Touched(), std::vector<std::string>{});
    EXPECT_FALSE(KeyExists(CameraDriverEntries::kClassRoot + std::string("Image\\0001")));
    EXPECT_FALSE(FileExists(CameraDriverEntries::StoredInf()));
    EXPECT_TRUE(KeyExists(CameraDriverEntries::kClassRoot + std::string("Image\\0002")));
    EXPECT_TRUE(FileExists(CameraDriverEntries::OtherInf()));
}

// The list of installed programs runs the entry's UninstallString.
TEST_F(PackageOnWine, RemovedFromTheListOfInstalledPrograms) {
    ASSERT_NO_FATAL_FAILURE(Install(Package()));
    Decoys decoys;
    const RunResult result = RunSystem("uninstaller.exe", "--remove VX2917");
    EXPECT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, 0u);
    EXPECT_EQ(PackageRemains(), std::vector<std::string>{});
    EXPECT_EQ(decoys.Touched(), std::vector<std::string>{});
}

TEST_F(PackageOnWine, RemovedByMsiexec) {
    ASSERT_NO_FATAL_FAILURE(Install(Package()));
    Decoys decoys;
    const RunResult result = RunSystem("msiexec.exe", "/x \"" + Package() + "\" /qn");
    EXPECT_EQ(result.exitCode, 0u);
    EXPECT_EQ(PackageRemains(), std::vector<std::string>{});
    EXPECT_EQ(decoys.Touched(), std::vector<std::string>{});
}

// A later version installed over an earlier one replaces it: one product, one entry
// in the list, the later version's files and entry.
TEST_F(PackageOnWine, LaterVersionReplacesTheEarlierOne) {
    ASSERT_NO_FATAL_FAILURE(Install(OlderPackage()));
    EXPECT_EQ(ReadString(kUninstallKey, "DisplayVersion"), VX_OLDER_VERSION_TEXT);
    const std::vector<std::string> older = InstalledProductCodes();
    ASSERT_EQ(older.size(), 1u);

    ASSERT_NO_FATAL_FAILURE(Install(Package()));
    const std::vector<std::string> now = InstalledProductCodes();
    ASSERT_EQ(now.size(), 1u);
    EXPECT_NE(now[0], older[0]);
    EXPECT_EQ(ReadString(kUninstallKey, "DisplayVersion"), VX_VERSION_TEXT);
    EXPECT_EQ(ReadString(kUninstallKey, "UninstallString"),
              SystemDir() + "\\msiexec.exe /X" + now[0]);
    EXPECT_EQ(EntriesInTheListOfPrograms(), 1);
    EXPECT_EQ(FirstDifference(ReadBytes(Packed("Pelorin.exe")),
                              ReadBytes(ProgramDir() + "\\Pelorin.exe")),
              "");
    EXPECT_EQ(RunSystem("msiexec.exe", "/x \"" + Package() + "\" /qn").exitCode, 0u);
    EXPECT_EQ(PackageRemains(), std::vector<std::string>{});
}

// The same version installed again repairs what went missing: files, shortcut and
// registry entries.
TEST_F(PackageOnWine, SameVersionAgainRepairs) {
    ASSERT_NO_FATAL_FAILURE(Install(Package()));
    const std::optional<std::string> menu = MenuFolder();
    ASSERT_TRUE(menu);
    const std::string localServer =
        std::string("Software\\Classes\\CLSID\\") + kClassId + "\\LocalServer32";
    const std::vector<std::string> lost = {
        ProgramDir() + "\\Pelorin.exe", DataSourceDir() + "\\Quellam.dll", *menu + "\\Pelorin.lnk"};
    for (const std::string& file : lost)
        ASSERT_TRUE(DeleteFileA(file.c_str())) << file;
    DeleteTree(localServer);

    ASSERT_NO_FATAL_FAILURE(Install(Package()));
    for (const std::string& file : lost)
        EXPECT_TRUE(FileExists(file)) << file;
    EXPECT_EQ(FirstDifference(ReadBytes(Packed("Quellam.dll")),
                              ReadBytes(DataSourceDir() + "\\Quellam.dll")),
              "");
    EXPECT_EQ(ReadString(localServer, ""), "\"" + ProgramDir() + "\\Pelorin.exe\"");
    EXPECT_EQ(InstalledProductCodes().size(), 1u);
    EXPECT_EQ(EntriesInTheListOfPrograms(), 1);
}

}  // namespace
}  // namespace vx::test
