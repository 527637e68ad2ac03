/*
 * Runs RunCleaning against FakeWindows, an in-memory set of registry keys, files and a yes-or-no
 * answer. Afterwards the tests check which keys and files remain, which programs were started and
 * which removals were requested. The run asks one confirmation question and changes nothing on a
 * no. On a yes it deletes the driver class keys of USB instances 0 to 9 and any device key left
 * without subkeys. It then clears the read-only attribute on, and removes, the INF and PNF files
 * of image-class instances 0 to 9 whose description is exactly the model name, and it starts the
 * uninstall command. Further cases pin IsBareInfFileName, PnfTwinName, SplitUninstallCommand and
 * the buffer sizes that decide what is skipped.
 */
#include "cleaner/cleaning_sequence.h"

#include <gtest/gtest.h>

#include "cleaner/uninstall_command.h"
#include "tests/cleaner/fake_windows.h"

namespace vx::test {
namespace {

const std::string kEnum4100 = "Enum\\USB\\VID_0D96&PID_4100";
const std::string kEnum4102 = "Enum\\USB\\VID_0D96&PID_4102";
const std::string kClassRoot = "System\\CurrentControlSet\\Services\\Class\\";
const std::string kImageClass =
    "SYSTEM\\CurrentControlSet\\control\\class\\{6bdd1fc6-810f-11d0-bec7-08002be2092f}\\";
const std::string kUninstall = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\VX2917";
const std::string kAttrib = "C:\\windows\\system32\\attrib.exe";

// Pads n to four digits, so Instance(7) ends in "\0007" and Instance(10) in "\0010".
std::string Instance(int n) {
    std::string digits = std::to_string(n);
    return kImageClass + std::string(4 - digits.size(), '0') + digits;
}

// Builds the three keys one instance needs: the device key, its INST_n subkey whose Driver value
// names a class key such as "Image\4100_3", and that class key under kClassRoot.
void AddUsbInstance(FakeWindows& w, const std::string& device, int inst) {
    const std::string driver =
        "Image\\" + device.substr(device.size() - 4) + "_" + std::to_string(inst);
    w.AddKey(device);
    w.AddKey(device + "\\INST_" + std::to_string(inst), {{"Driver", driver}});
    w.AddKey(kClassRoot + driver);
}

// Both the named INF file and its PNF twin start read-only, so in these tests each removal is
// preceded by an attrib -r start.
void AddImageInstance(FakeWindows& w, int n, const std::string& description,
                      const std::string& inf) {
    w.AddKey(Instance(n), {{"DriverDesc", description}, {"InfPath", inf}});
    w.AddFile("C:\\windows\\inf\\" + inf, /*readOnly=*/true);
    w.AddFile("C:\\windows\\inf\\" + PnfTwinName(inf), /*readOnly=*/true);
}

TEST(Cleaning, NoAnswerChangesNothingAndStartsNothing) {
    FakeWindows w;
    AddUsbInstance(w, kEnum4100, 0);
    AddImageInstance(w, 0, "VX2917", "oem3.inf");
    w.AddKey(kUninstall, {{"UninstallString", "C:\\unins.exe /x"}});
    const auto keysBefore = w.keys;
    const auto filesBefore = w.files;
    // Answering no must end the run right after its single question.
    w.answerYes = false;

    auto system = w.System();
    EXPECT_FALSE(RunCleaning(system));
    EXPECT_EQ(w.questions, std::vector<std::string>{"Confirm Device Removal ?"});
    EXPECT_EQ(w.keys, keysBefore);
    EXPECT_EQ(w.files, filesBefore);
    EXPECT_TRUE(w.started.empty());
    EXPECT_TRUE(w.deleteRequests.empty());
    EXPECT_TRUE(w.removeRequests.empty());
}

TEST(Cleaning, WithNoCameraEntriesOnlyTheQuestionIsVisible) {
    FakeWindows w;
    // An unrelated key with a Driver value and an unrelated INF file must both survive.
    w.AddKey("Software\\Other", {{"Driver", "x"}});
    w.AddFile("C:\\windows\\inf\\oem1.inf");
    const auto keysBefore = w.keys;
    const auto filesBefore = w.files;

    auto system = w.System();
    EXPECT_TRUE(RunCleaning(system));
    EXPECT_EQ(w.questions.size(), 1u);
    EXPECT_EQ(w.keys, keysBefore);
    EXPECT_EQ(w.files, filesBefore);
    EXPECT_TRUE(w.started.empty());
}

TEST(Cleaning, UsbInstancesZeroToNineLoseTheirDriverClassKeys) {
    for (const std::string& device : {kEnum4100, kEnum4102}) {
        SCOPED_TRACE(device);
        FakeWindows w;
        // Instance 10 is added to show that only instances 0 to 9 are looked at.
        for (int inst = 0; inst <= 10; ++inst)
            AddUsbInstance(w, device, inst);
        auto system = w.System();
        RunCleaning(system);
        for (int inst = 0; inst <= 9; ++inst) {
            EXPECT_FALSE(w.HasKey(kClassRoot + "Image\\" + device.substr(device.size() - 4) + "_" +
                                  std::to_string(inst)))
                << inst;
        }
        EXPECT_TRUE(w.HasKey(kClassRoot + "Image\\" + device.substr(device.size() - 4) + "_10"));
        EXPECT_TRUE(w.HasKey(device + "\\INST_10"));
        // The device key still has subkeys, and the cleaner never deletes them one by one.
        EXPECT_TRUE(w.HasKey(device));
        EXPECT_TRUE(w.HasKey(device + "\\INST_0"));
    }
}

TEST(Cleaning, DeviceKeyWithoutSubkeysIsDeleted) {
    FakeWindows w;
    // With no INST_ subkeys, the device keys themselves are deleted.
    w.AddKey(kEnum4100);
    w.AddKey(kEnum4102);
    auto system = w.System();
    RunCleaning(system);
    EXPECT_FALSE(w.HasKey(kEnum4100));
    EXPECT_FALSE(w.HasKey(kEnum4102));
}

TEST(Cleaning, ImageInstancesZeroToNineOfThisModelLoseInfAndPnf) {
    FakeWindows w;
    for (int n = 0; n <= 10; ++n)
        AddImageInstance(w, n, "VX2917", "oem" + std::to_string(n) + ".inf");
    auto system = w.System();
    RunCleaning(system);
    for (int n = 0; n <= 9; ++n) {
        EXPECT_FALSE(w.HasFile("C:\\windows\\inf\\oem" + std::to_string(n) + ".inf")) << n;
        EXPECT_FALSE(w.HasFile("C:\\windows\\inf\\oem" + std::to_string(n) + ".pnf")) << n;
    }
    EXPECT_TRUE(w.HasFile("C:\\windows\\inf\\oem10.inf"));
    EXPECT_TRUE(w.HasFile("C:\\windows\\inf\\oem10.Pnf"));
    // The instance keys under the image class are kept; only their files go.
    EXPECT_TRUE(w.HasKey(Instance(0))) << "instance keys stay";
}

TEST(Cleaning, OnlyTheExactModelNameSelectsAnInstance) {
    FakeWindows w;
    AddImageInstance(w, 0, "VX6158", "oem0.inf");
    // Descriptions must match byte for byte: "vx2917" and "VX2917 " with its trailing blank are
    // not the model, and another model is ignored.
    AddImageInstance(w, 1, "VX2917", "oem3.inf");
    AddImageInstance(w, 2, "vx2917", "oem5.inf");
    AddImageInstance(w, 3, "VX2917 ", "oem6.inf");
    AddImageInstance(w, 4, "VX2917", "oem7.inf");
    w.AddFile("C:\\windows\\inf\\other\\MicrosoftVX2917.inf");
    auto system = w.System();
    RunCleaning(system);

    // Each started command line repeats the program path as its first word, and each matched
    // instance gives two starts, INF then PNF, in instance order.
    const std::vector<StartedProgram> expectedStarts = {
        {kAttrib, kAttrib + " -r C:\\windows\\inf\\oem3.inf", true},
        {kAttrib, kAttrib + " -r C:\\windows\\inf\\oem3.Pnf", true},
        {kAttrib, kAttrib + " -r C:\\windows\\inf\\oem7.inf", true},
        {kAttrib, kAttrib + " -r C:\\windows\\inf\\oem7.Pnf", true},
    };
    EXPECT_EQ(w.started, expectedStarts);
    // Removal of the stored copy under the "other" folder is requested first, before the instance
    // files.
    const std::vector<std::string> expectedRemovals = {
        "C:\\windows\\inf\\other\\MicrosoftVX2917.inf", "C:\\windows\\inf\\oem3.inf",
        "C:\\windows\\inf\\oem3.Pnf", "C:\\windows\\inf\\oem7.inf", "C:\\windows\\inf\\oem7.Pnf"};
    EXPECT_EQ(w.removeRequests, expectedRemovals);
    for (const char* kept :
         {"oem0.inf", "oem0.Pnf", "oem5.inf", "oem5.Pnf", "oem6.inf", "oem6.Pnf"}) {
        EXPECT_TRUE(w.HasFile(std::string("C:\\windows\\inf\\") + kept)) << kept;
    }
    for (const char* gone :
         {"oem3.inf", "oem3.Pnf", "oem7.inf", "oem7.Pnf", "other\\MicrosoftVX2917.inf"}) {
        EXPECT_FALSE(w.HasFile(std::string("C:\\windows\\inf\\") + gone)) << gone;
    }
}

// Only a bare *.inf file name is acted on: any other value is left alone, and no
// file outside the INF folder is touched.
TEST(Cleaning, InfPathValuesOtherThanABareInfFileNameAreLeftAlone) {
    const struct {
        const char* value;
        bool accepted;
    } cases[] = {
        {"oem3.inf", true},
        {"OEM12.INF", true},
        {"vx 2917.Inf", true},
        {"..\\x", false},
        {"..\\victim.txt", false},
        {"..\\x.inf", false},
        {"a\\b.inf", false},
        {"a/b.inf", false},
        {"C:\\x.inf", false},
        {"C:x.inf", false},
        {"x.inf:stream", false},
        {"\"x.inf", false},
        {"x.inf\" -h \"C:\\y", false},
        {"x.txt", false},
        {"x.inf.txt", false},
        {".inf", false},
        {"x.inf ", false},
        {"x.inf.", false},
        {"*.inf", false},
        {"CON.inf", false},
        {"x\x01.inf", false},
        {"", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsBareInfFileName(c.value), c.accepted) << c.value;
        FakeWindows w;
        // Each case gets a fresh FakeWindows with one matching instance, the INF it could name,
        // and a file one folder up that a path with ".." could reach.
        w.AddKey(Instance(0), {{"DriverDesc", "VX2917"}, {"InfPath", c.value}});
        w.AddFile("C:\\windows\\inf\\oem3.inf");
        w.AddFile("C:\\windows\\victim.txt");
        w.AddFile("C:\\windows\\inf\\x.inf");
        auto system = w.System();
        RunCleaning(system);
        EXPECT_TRUE(w.HasFile("C:\\windows\\victim.txt")) << c.value;
        if (!c.accepted) {
            EXPECT_TRUE(w.started.empty()) << c.value;
            // Only the stored copy, which every run removes.
            EXPECT_EQ(w.removeRequests,
                      std::vector<std::string>{"C:\\windows\\inf\\other\\MicrosoftVX2917.inf"})
                << c.value;
        } else {
            // An accepted name starts attrib twice, once for the INF and once for its PNF twin.
            EXPECT_EQ(w.started.size(), 2u) << c.value;
        }
    }
}

TEST(Cleaning, PnfTwinNames) {
    struct Case {
        const char* inf;
        const char* twin;
    };
    // The twin replaces the extension after the last dot, so "oem3.inf" gives "oem3.Pnf" and
    // "OEM12.INF" gives "OEM12.PNF"; no extension, a trailing dot, or a last dot inside a folder
    // part gives an empty name.
    for (const Case& c :
         {Case{"oem3.inf", "oem3.Pnf"}, Case{"OEM12.INF", "OEM12.PNF"}, Case{"a.b.inf", "a.b.Pnf"},
          Case{"noext", ""}, Case{"dot.", ""}, Case{"dir.x\\name", ""}}) {
        EXPECT_EQ(PnfTwinName(c.inf), c.twin) << c.inf;
    }
}

TEST(Cleaning, ItemsThatDoNotFitTheirBuffersAreSkipped) {
    FakeWindows w;
    // A driver value of 128 characters leaves no room for its NUL in a 128-byte buffer.
    w.AddKey(kEnum4100 + "\\INST_0", {{"Driver", std::string(128, 'd')}});
    w.AddKey(kClassRoot + std::string(128, 'd'));
    w.AddKey(kEnum4100 + "\\INST_1", {{"Driver", std::string(127, 'e')}});
    // The 127-character driver value fits together with its NUL, so its class key is deleted while
    // the 128-character one stays.
    w.AddKey(kClassRoot + std::string(127, 'e'));
    // "C:\windows\inf\" is 15 characters: a 113-character name makes a 128-character path.
    const std::string longInf = std::string(109, 'x') + ".inf";
    AddImageInstance(w, 0, "VX2917", longInf);
    const std::string fittingInf = std::string(108, 'y') + ".inf";
    // A 112-character name gives a 127-character path, which fits, so these files go while the
    // 128-character path is skipped.
    AddImageInstance(w, 1, "VX2917", fittingInf);

    auto system = w.System();
    RunCleaning(system);
    EXPECT_TRUE(w.HasKey(kClassRoot + std::string(128, 'd')));
    EXPECT_FALSE(w.HasKey(kClassRoot + std::string(127, 'e')));
    EXPECT_TRUE(w.HasFile("C:\\windows\\inf\\" + longInf));
    EXPECT_FALSE(w.HasFile("C:\\windows\\inf\\" + fittingInf));
}

TEST(Cleaning, UninstallCommandMustFitTwoHundredBytes) {
    for (const std::size_t length : {199u, 200u}) {
        FakeWindows w;
        const std::string command = "C:\\u.exe " + std::string(length - 9, 'a');
        w.AddKey(kUninstall, {{"UninstallString", command}});
        auto system = w.System();
        RunCleaning(system);
        EXPECT_EQ(w.started.size(), length == 199u ? 1u : 0u) << length;
    }
}

TEST(Cleaning, WindowsDirectoryThatDoesNotFitSkipsFilesButNotTheUninstaller) {
    FakeWindows w;
    // "C:\" plus 125 characters makes 128, too long for the path buffer, so no INF path is built;
    // the uninstaller, read from the registry, still runs.
    w.windowsDirectory = "C:\\" + std::string(125, 'w');
    AddImageInstance(w, 0, "VX2917", "oem3.inf");
    w.AddKey(kUninstall, {{"UninstallString", "C:\\unins.exe /x"}});
    auto system = w.System();
    RunCleaning(system);
    EXPECT_TRUE(w.removeRequests.empty());
    ASSERT_EQ(w.started.size(), 1u);
    // The command line is the argument text written twice with a blank between, as the
    // SplitUninstallCommand cases pin down.
    EXPECT_EQ(w.started[0], (StartedProgram{"C:\\unins.exe", "/x /x", false}));
}

TEST(Cleaning, SecondRunChangesNothingFurtherAndStartsTheUninstallerAgain) {
    FakeWindows w;
    AddUsbInstance(w, kEnum4100, 0);
    AddImageInstance(w, 0, "VX2917", "oem3.inf");
    w.AddKey(kUninstall, {{"UninstallString", "C:\\unins.exe /x C:\\log.txt"}});
    auto system = w.System();
    RunCleaning(system);
    const auto keysAfterFirst = w.keys;
    const auto filesAfterFirst = w.files;
    // Starts are cleared so that the second run's list stands alone.
    w.started.clear();

    RunCleaning(system);
    EXPECT_EQ(w.keys, keysAfterFirst);
    EXPECT_EQ(w.files, filesAfterFirst);
    // The instance key stays, so the attribute tool runs again on files that are gone.
    const std::vector<StartedProgram> expected = {
        {kAttrib, kAttrib + " -r C:\\windows\\inf\\oem3.inf", true},
        {kAttrib, kAttrib + " -r C:\\windows\\inf\\oem3.Pnf", true},
        {"C:\\unins.exe", "/x C:\\log.txt /x C:\\log.txt", false}};
    EXPECT_EQ(w.started, expected);
}

TEST(UninstallCommand, Splitting) {
    struct Case {
        const char* command;
        const char* program;
        const char* commandLine;
    };
    // Without quotes the program ends at the first blank; with quotes the program is what lies
    // between them. The command line is the argument text, a blank, and the same text again. When
    // there is no argument text, the whole command is used once instead, quotes included. For
    // "C:\a.exe  two" the argument text " two" keeps its leading blank, giving " two  two".
    const Case cases[] = {
        {"C:\\unins.exe /u C:\\app\\uninst.log", "C:\\unins.exe",
         "/u C:\\app\\uninst.log /u C:\\app\\uninst.log"},
        // Unquoted: the first blank splits, even inside the program's folder name.
        {"C:\\Program Files\\VX\\unins.exe /u", "C:\\Program",
         "Files\\VX\\unins.exe /u Files\\VX\\unins.exe /u"},
        // Quoted: the quotes delimit the program and are not part of it.
        {"\"C:\\Program Files\\VX\\unins.exe\" /u x.log", "C:\\Program Files\\VX\\unins.exe",
         "/u x.log /u x.log"},
        {"\"C:\\Program Files\\VX\\unins.exe\"", "C:\\Program Files\\VX\\unins.exe",
         "\"C:\\Program Files\\VX\\unins.exe\""},
        // No blank: the whole command is the program, started without arguments.
        {"C:\\unins.exe", "C:\\unins.exe", "C:\\unins.exe"},
        {"C:\\a.exe  two", "C:\\a.exe", " two  two"},
    };
    for (const Case& c : cases) {
        const UninstallLaunch launch = SplitUninstallCommand(c.command);
        EXPECT_EQ(launch.program, c.program) << c.command;
        EXPECT_EQ(launch.commandLine, c.commandLine) << c.command;
    }
}

}  // namespace
}  // namespace vx::test
