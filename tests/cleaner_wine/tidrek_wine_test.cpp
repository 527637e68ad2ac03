// Runs the real Tidrek.exe against a seeded registry and INF folder, answers its
// confirmation box the way a user would, and checks exactly what is gone and what
// remains. Every program Tidrek starts runs in the same job object, so the test knows
// when all of them (the uninstaller stand-in included) have ended.
#include <windows.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/wine_support/bin_folder.h"
#include "tests/wine_support/files.h"
#include "tests/wine_support/message_boxes.h"
#include "tests/wine_support/program_run.h"
#include "tests/wine_support/temp_folder.h"

namespace vx::test {
namespace {

// Key paths below HKEY_LOCAL_MACHINE; class keys sit under kClassRoot + "Image\NNNN" and are named
// by the Driver values of the device's INST_ subkeys.
const char kClassRoot[] = "System\\CurrentControlSet\\Services\\Class\\";
// Instance keys NNNN are appended here; each seeded one has a DriverDesc and an InfPath naming a
// file in the INF folder.
const char kImageClass[] =
    "SYSTEM\\CurrentControlSet\\Control\\Class\\{6bdd1fc6-810f-11d0-bec7-08002be2092f}\\";
const char kEnum4100[] = "Enum\\USB\\VID_0D96&PID_4100";
const char kEnum4102[] = "Enum\\USB\\VID_0D96&PID_4102";
const char kUninstall[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\VX2917";
// Follows the recorder's path in the UninstallString; after a Yes the recorder's one line holds
// these arguments twice.
const char kUninstallArgs[] = "/uninstall C:\\vx2917\\uninst.log";

std::string WindowsDir() {
    char dir[MAX_PATH];
    GetWindowsDirectoryA(dir, MAX_PATH);
    return dir;
}

std::string Inf(const std::string& name) {
    return WindowsDir() + "\\inf\\" + name;
}

void SetKey(const std::string& path,
            const std::vector<std::pair<std::string, std::string>>& values) {
    HKEY key;
    // RegCreateKeyExA also creates missing parent keys and opens an existing key. A failed ASSERT
    // returns only from this helper, so the test goes on.
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &key, nullptr),
              ERROR_SUCCESS)
        << path;
    for (const auto& [name, value] : values) {
        // The size includes the terminating null, as REG_SZ data should.
        RegSetValueExA(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                       static_cast<DWORD>(value.size() + 1));
    }
    RegCloseKey(key);
}

bool KeyExists(const std::string& path) {
    HKEY key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) {
        return false;
    }
    RegCloseKey(key);
    return true;
}

// Removes the key with all its subkeys; if the key is still there afterwards, a plain delete of
// the now empty key follows. A missing key only makes both calls fail, which cleanup relies on.
void DeleteTree(const std::string& path) {
    RegDeleteTreeA(HKEY_LOCAL_MACHINE, path.c_str());
    if (KeyExists(path))
        RegDeleteKeyA(HKEY_LOCAL_MACHINE, path.c_str());
}

void MakeFile(const std::string& path, bool readOnly) {
    // Clears a read-only flag left from an earlier run so the file can be rewritten.
    SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    ASSERT_TRUE(WriteText(path, "[Version]\n")) << path;
    if (readOnly)
        SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_READONLY);
}

void RemoveFile(const std::string& path) {
    // DeleteFileA fails on a read-only file, so the flag is cleared first; a missing file is
    // ignored.
    SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    DeleteFileA(path.c_str());
}

struct TidrekRun {
    std::optional<BoxSeen> box;  // the question, as seen and answered
    // Stays kNotStarted, with box empty, when Tidrek could not be started.
    DWORD exitCode = kNotStarted;
};

// Starts Tidrek.exe, answers its question with `answer` (IDYES or IDNO) and waits until
// Tidrek and everything it started (the uninstaller too) have ended.
TidrekRun RunTidrek(int answer, const std::string& recordFile) {
    RunOptions options;
    // The record file is named in Tidrek's environment; RecordedCalls reads back the lines written
    // there.
    options.environment = {{"VX_RECORD_FILE", recordFile}};
    // One limit of 20 seconds covers both answering the box and waiting for the end.
    options.timeLimitMs = 20000;
    RunningProgram tidrek(BinPath("Tidrek.exe"), "", options);
    TidrekRun run;
    if (!tidrek.Started()) {
        ADD_FAILURE() << "cannot start Tidrek.exe";
        return run;
    }
    // Answered before Finish, because Tidrek does not end while its question is open. The search
    // for the box gets only what remains of the time limit.
    run.box = AnswerBox({"", tidrek.ProcessId()}, answer, tidrek.RemainingMs());
    run.exitCode = tidrek.Finish().exitCode;
    return run;
}

class TidrekOnWine : public ::testing::Test {
  protected:
    // Cleaning before and after each test means a run that failed midway leaves no seeded keys or
    // files to the next test or on the machine.
    void SetUp() override { CleanUp(); }
    void TearDown() override { CleanUp(); }
    TidrekRun Run(int answer) const { return RunTidrek(answer, recordFile_); }

    // Lists every key and file any test creates, including those only one test makes (instances
    // 0001 and 0002, the victim files), so each may already be missing.
    static void CleanUp() {
        for (const char* device : {kEnum4100, kEnum4102})
            DeleteTree(device);
        DeleteTree(std::string(kClassRoot) + "Image");
        for (const char* n : {"0000", "0001", "0002", "0003", "0010"}) {
            DeleteTree(std::string(kImageClass) + n);
        }
        DeleteTree(kUninstall);
        for (const char* f : {"oem3.inf", "oem3.pnf", "oem7.inf", "oem7.pnf", "oem8.inf",
                              "oem8.pnf", "oem9.inf", "oem9.pnf", "oem10.inf", "oem10.pnf"}) {
            RemoveFile(Inf(f));
        }
        RemoveFile(Inf("other\\MicrosoftVX2917.inf"));
        RemoveFile(WindowsDir() + "\\victim.txt");
        RemoveFile(WindowsDir() + "\\victim.Pxt");
    }

    // Camera entries and decoys, as a driver installation and other devices leave them.
    void Seed() {
        // Instances 0, 3 and 10 of one device point to class keys; the Yes test expects the keys
        // named by INST_0 and INST_3 removed and the one named by INST_10 kept.
        SetKey(std::string(kEnum4100) + "\\INST_0", {{"Driver", "Image\\0000"}});
        SetKey(std::string(kEnum4100) + "\\INST_3", {{"Driver", "Image\\0003"}});
        SetKey(std::string(kEnum4100) + "\\INST_10", {{"Driver", "Image\\0010"}});
        // A device key without subkeys, which a plain delete can remove.
        SetKey(kEnum4102, {});
        for (const char* n : {"0000", "0003", "0010"}) {
            SetKey(std::string(kClassRoot) + "Image\\" + n, {{"Class", "Image"}});
        }
        // Only instances 0000 and 0001 are expected to lose their files: 0002 differs in the case
        // of its DriverDesc, 0003 names another model, and 0010's files must stay as well.
        SetKey(std::string(kImageClass) + "0000",
               {{"DriverDesc", "VX2917"}, {"InfPath", "oem3.inf"}});
        SetKey(std::string(kImageClass) + "0001",
               {{"DriverDesc", "VX2917"}, {"InfPath", "oem7.inf"}});
        SetKey(std::string(kImageClass) + "0002",
               {{"DriverDesc", "vx2917"}, {"InfPath", "oem8.inf"}});
        SetKey(std::string(kImageClass) + "0003",
               {{"DriverDesc", "VX6158"}, {"InfPath", "oem9.inf"}});
        SetKey(std::string(kImageClass) + "0010",
               {{"DriverDesc", "VX2917"}, {"InfPath", "oem10.inf"}});
        for (const char* base : {"oem3", "oem7", "oem8", "oem9", "oem10"}) {
            // Every INF and PNF is read-only, so a file can go only after its flag is cleared.
            MakeFile(Inf(std::string(base) + ".inf"), true);
            MakeFile(Inf(std::string(base) + ".pnf"), true);
        }
        // CreateDirectoryA fails on an existing folder, which is harmless here.
        CreateDirectoryA(Inf("other").c_str(), nullptr);
        // A camera file named by no InfPath, still expected gone after a Yes.
        MakeFile(Inf("other\\MicrosoftVX2917.inf"), false);
        // The uninstaller is the recorder, so its start leaves a line in the record file and
        // uninstalls nothing.
        SetKey(kUninstall,
               {{"UninstallString", BinPath("cmdline_recorder.exe") + " " + kUninstallArgs}});
    }

    std::vector<std::string> RecordedCalls() const { return ReadLines(recordFile_); }

    // Presence only, in the order of WatchedKeys and WatchedFiles; contents and attributes are not
    // compared.
    struct Snapshot {
        std::vector<bool> keys;
        std::vector<bool> files;
        bool operator==(const Snapshot&) const = default;
    };
    static Snapshot Take() {
        Snapshot s;
        for (const std::string& k : WatchedKeys())
            s.keys.push_back(KeyExists(k));
        for (const std::string& f : WatchedFiles())
            s.files.push_back(FileExists(f));
        return s;
    }
    static std::vector<std::string> WatchedKeys() {
        return {std::string(kEnum4100),
                std::string(kEnum4100) + "\\INST_0",
                std::string(kEnum4100) + "\\INST_10",
                std::string(kEnum4102),
                std::string(kClassRoot) + "Image\\0000",
                std::string(kClassRoot) + "Image\\0003",
                std::string(kClassRoot) + "Image\\0010",
                std::string(kImageClass) + "0000",
                std::string(kUninstall)};
    }
    static std::vector<std::string> WatchedFiles() {
        return {Inf("oem3.inf"),
                Inf("oem3.pnf"),
                Inf("oem7.inf"),
                Inf("oem7.pnf"),
                Inf("oem8.inf"),
                Inf("oem8.pnf"),
                Inf("oem9.inf"),
                Inf("oem9.pnf"),
                Inf("oem10.inf"),
                Inf("oem10.pnf"),
                Inf("other\\MicrosoftVX2917.inf")};
    }

    const TempFolder work_{"tidrek"};
    // Declared after work_ because members are initialised in declaration order and this path is
    // built from it.
    const std::string recordFile_ = work_ / "uninstaller_calls.txt";
};

TEST_F(TidrekOnWine, AsksOnceWithYesAndNoTheDefault) {
    // Runs without Seed: the question comes even with nothing to clean.
    const TidrekRun run = Run(IDNO);
    ASSERT_TRUE(run.box.has_value());
    EXPECT_EQ(*run.box, (BoxSeen{"Tidrek", "Confirm Device Removal ?", {IDYES, IDNO}, IDNO, IDNO}));
}

TEST_F(TidrekOnWine, NoChangesNothing) {
    Seed();
    const Snapshot before = Take();
    const TidrekRun run = Run(IDNO);
    ASSERT_TRUE(run.box.has_value());
    // No watched key or file appeared or vanished, and the uninstaller never ran.
    EXPECT_EQ(Take(), before);
    EXPECT_TRUE(RecordedCalls().empty());
}

TEST_F(TidrekOnWine, YesRemovesTheCameraEntriesAndStartsTheUninstaller) {
    Seed();
    const TidrekRun run = Run(IDYES);
    ASSERT_TRUE(run.box.has_value());
    EXPECT_EQ(run.exitCode, 0u);

    // Driver class keys named by INST_0..9 are gone; the one named by INST_10 stays.
    EXPECT_FALSE(KeyExists(std::string(kClassRoot) + "Image\\0000"));
    EXPECT_FALSE(KeyExists(std::string(kClassRoot) + "Image\\0003"));
    EXPECT_TRUE(KeyExists(std::string(kClassRoot) + "Image\\0010"));
    // Plain key deletion: the device key with INST_ subkeys stays, the bare one goes.
    EXPECT_TRUE(KeyExists(std::string(kEnum4100) + "\\INST_0"));
    EXPECT_TRUE(KeyExists(kEnum4100));
    EXPECT_FALSE(KeyExists(kEnum4102));
    // Image class instance keys stay; only their files go.
    EXPECT_TRUE(KeyExists(std::string(kImageClass) + "0000"));

    for (const char* gone :
         {"oem3.inf", "oem3.pnf", "oem7.inf", "oem7.pnf", "other\\MicrosoftVX2917.inf"}) {
        EXPECT_FALSE(FileExists(Inf(gone))) << gone;
    }
    for (const char* kept :
         {"oem8.inf", "oem8.pnf", "oem9.inf", "oem9.pnf", "oem10.inf", "oem10.pnf"}) {
        EXPECT_TRUE(FileExists(Inf(kept))) << kept;
    }

    const std::string args = kUninstallArgs;
    // One start of the uninstaller, its one recorded line holding the arguments twice.
    EXPECT_EQ(RecordedCalls(), std::vector<std::string>{args + " " + args});
}

// A camera instance whose InfPath climbs out of the INF folder: the file it names,
// and its would-be twin, stay; so do the camera's other files' removals.
TEST_F(TidrekOnWine, AnInfPathOutsideTheInfFolderDeletesNothing) {
    Seed();
    // Turns decoy 0002 into a camera entry whose InfPath leads from the INF folder up into the
    // Windows folder.
    SetKey(std::string(kImageClass) + "0002",
           {{"DriverDesc", "VX2917"}, {"InfPath", "..\\victim.txt"}});
    const std::string victim = WindowsDir() + "\\victim.txt";
    // Named as the .pnf beside an .inf is, with the extension's first letter made P.
    const std::string twin = WindowsDir() + "\\victim.Pxt";
    MakeFile(victim, true);
    MakeFile(twin, true);
    const TidrekRun run = Run(IDYES);
    ASSERT_TRUE(run.box.has_value());
    EXPECT_EQ(run.exitCode, 0u);
    EXPECT_TRUE(FileExists(victim));
    EXPECT_TRUE(FileExists(twin));
    EXPECT_EQ(GetFileAttributesA(victim.c_str()) & FILE_ATTRIBUTE_READONLY,
              DWORD{FILE_ATTRIBUTE_READONLY})
        << "the attribute tool was not run on it either";
    for (const char* gone : {"oem3.inf", "oem3.pnf", "oem7.inf", "oem7.pnf"})
        EXPECT_FALSE(FileExists(Inf(gone))) << gone;
}

TEST_F(TidrekOnWine, SecondRunChangesNothingFurther) {
    Seed();
    ASSERT_TRUE(Run(IDYES).box.has_value());
    // Taken after the first Yes, so only changes made by the second run would show.
    const Snapshot afterFirst = Take();

    ASSERT_TRUE(Run(IDYES).box.has_value());
    EXPECT_EQ(Take(), afterFirst);
    // The record file persists across runs within a test, so two lines mean one start per run; the
    // entry survives each run because the recorder removes nothing.
    EXPECT_EQ(RecordedCalls().size(), 2u) << "the uninstaller starts while its entry exists";

    // With the entry gone, a third Yes must add no line.
    DeleteTree(kUninstall);
    ASSERT_TRUE(Run(IDYES).box.has_value());
    EXPECT_EQ(RecordedCalls().size(), 2u) << "no entry, no uninstaller";
}

}  // namespace
}  // namespace vx::test
