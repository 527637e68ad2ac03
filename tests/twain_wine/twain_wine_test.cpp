// The picture hand-off through TWAIN under Wine: the test application (twain_app.exe)
// opens the platform's source manager, which loads the data source stand-in installed
// as its source; the source loads the picker test double and pulls the pictures out of
// it. Checked: the files the application saved against what the double served, the
// application's transfer lines and exit status, and the order of the calls in the
// source's log (a line of depth d+1 right above a line of depth d was made inside it).
#include <windows.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "standins/twain_source/source_install.h"
#include "tests/twain_wine/double_pictures.h"

namespace vx::test {
namespace {

std::string BinFolder() {
    char path[MAX_PATH];
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string folder(path);
    return folder.substr(0, folder.find_last_of('\\') + 1);
}

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

bool FileExists(const std::string& path) {
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::vector<std::string> Lines(const std::string& path) {
    std::istringstream in(ReadAll(path));
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

std::vector<std::string> Fields(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> fields;
    for (std::string field; in >> field;)
        fields.push_back(field);
    return fields;
}

// What a .bmp file of picture k holds: the 14-byte file header, then the block.
std::string ExpectedBmp(int k) {
    const std::vector<std::uint8_t> block = vx::test::PackedPicture(k);
    std::string file = "BM";
    for (const std::uint32_t value :
         {static_cast<std::uint32_t>(14 + block.size()), 0u, std::uint32_t{54}}) {
        for (int i = 0; i < 4; ++i)
            file.push_back(static_cast<char>(value >> (8 * i)));
    }
    file.append(block.begin(), block.end());
    return file;
}

std::string Size(int k) {
    const vx::test::PictureShape shape = vx::test::kShapes[k];
    return std::to_string(shape.width) + "x" + std::to_string(shape.height);
}

// The source's log without the identity requests of the manager's search for sources
// (how often it asks is the manager's business).
std::vector<std::string> Conversation(const std::string& logPath) {
    std::vector<std::string> lines;
    for (const std::string& line : Lines(logPath)) {
        if (line.find("app>ds DAT_IDENTITY MSG_GET ") == std::string::npos)
            lines.push_back(line);
    }
    return lines;
}

// The conversation up to the picker's announcement of `pictures` pictures.
std::vector<std::string> OpeningUpTo(int pictures, const std::string& pickerPath) {
    return {
        "1 app>ds DAT_IDENTITY MSG_OPENDS - -> TWRC_SUCCESS",
        "1 app>ds DAT_CAPABILITY MSG_GET 0x0001 -> TWRC_FAILURE",
        "2 ds>picker LoadLibrary - " + pickerPath + " -> loaded",
        "2 ds>picker UI_CONNECT - 1 -> window",
        "1 app>ds DAT_USERINTERFACE MSG_ENABLEDS - -> TWRC_SUCCESS",
        "2 ds>dsm DAT_NULL MSG_XFERREADY 0 -> TWRC_SUCCESS",
        "1 picker>ds DG_PICKER MSG_PICKER_READY " + std::to_string(pictures) + " -> TWRC_SUCCESS",
    };
}

const std::vector<std::string> kClosing = {
    "2 ds>picker UI_DISCONNECT - - -> 1",
    "1 app>ds DAT_USERINTERFACE MSG_DISABLEDS - -> TWRC_SUCCESS",
    "1 app>ds DAT_IDENTITY MSG_CLOSEDS - -> TWRC_SUCCESS",
};

void Append(std::vector<std::string>& to, const std::vector<std::string>& lines) {
    to.insert(to.end(), lines.begin(), lines.end());
}

struct AppRun {
    DWORD exitCode = 0;
    bool ended = false;
};

class TwainHandOff : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        installed_ = new twainsource::InstalledSource(BinFolder() + "picker_source.ds");
    }
    static void TearDownTestSuite() {
        delete installed_;
        installed_ = nullptr;
    }

    void SetUp() override {
        ASSERT_TRUE(installed_->ok()) << installed_->error();
        char temp[MAX_PATH];
        GetTempPathA(MAX_PATH, temp);
        const auto* info = testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "_" + info->name();
        for (char& c : name) {
            if (c == '/')
                c = '_';
        }
        outDir_ =
            std::string(temp) + "vx_twain_" + std::to_string(GetCurrentProcessId()) + "_" + name;
        CreateDirectoryA(outDir_.c_str(), nullptr);
        for (const char* file : {"transfers.txt", "source.log", "image_01.bmp", "image_02.bmp",
                                 "image_03.bmp", "image_04.bmp"})
            DeleteFileA(Out(file).c_str());
        SetEnvironmentVariableA("VX_TWAIN_PICKER", Double().c_str());
        SetEnvironmentVariableA("VX_TWAIN_LOG", Out("source.log").c_str());
        SetEnvironmentVariableA("VX_PICKER_DOUBLE", nullptr);
    }

    void TearDown() override {
        for (const char* variable : {"VX_TWAIN_PICKER", "VX_TWAIN_LOG", "VX_PICKER_DOUBLE"})
            SetEnvironmentVariableA(variable, nullptr);
        RegDeleteTreeA(HKEY_CURRENT_USER, "Software\\VX2917 Stand-ins\\TWAIN");
        if (!HasFailure()) {
            for (const char* file :
                 {"transfers.txt", "source.log", "image_01.bmp", "image_02.bmp", "image_03.bmp"})
                DeleteFileA(Out(file).c_str());
            RemoveDirectoryA(outDir_.c_str());
        }
    }

    static std::string Double() { return BinFolder() + "picker_double.dll"; }
    std::string Out(const std::string& file) const { return outDir_ + "\\" + file; }

    // Runs the application on the output folder; the environment set here reaches the
    // source and the double inside it.
    AppRun RunApp(int timeLimitSeconds = 20) {
        std::string command = "\"" + BinFolder() + "twain_app.exe\" \"" + outDir_ +
                              "\" --time-limit " + std::to_string(timeLimitSeconds);
        STARTUPINFOA startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION process{};
        AppRun run;
        if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                            &startup, &process)) {
            ADD_FAILURE() << "cannot start " << command;
            return run;
        }
        run.ended =
            WaitForSingleObject(process.hProcess, (timeLimitSeconds + 30) * 1000) == WAIT_OBJECT_0;
        if (!run.ended)
            TerminateProcess(process.hProcess, 99);
        GetExitCodeProcess(process.hProcess, &run.exitCode);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
        return run;
    }

    void ExpectPictureSaved(int k) {
        const std::string file = Out("image_0" + std::to_string(k + 1) + ".bmp");
        EXPECT_TRUE(ReadAll(file) == ExpectedBmp(k)) << file << " differs from picture " << k;
    }

    static twainsource::InstalledSource* installed_;
    std::string outDir_;
};

twainsource::InstalledSource* TwainHandOff::installed_ = nullptr;

struct HandOffCase {
    const char* name;
    int pictures;
    bool pickerFromRegistry;
};
void PrintTo(const HandOffCase& c, std::ostream* out) {
    *out << c.name;
}

class CompleteHandOff : public TwainHandOff, public testing::WithParamInterface<HandOffCase> {};

// Every announced picture arrives byte for byte; the picker's close request, made
// during the last UI_GETIMAGE, reaches the application only once the last transfer has
// ended, after the grid was put back with UI_ToFirstImage.
TEST_P(CompleteHandOff, EveryPictureArrivesAndTheSourceClosesAfterTheLast) {
    const HandOffCase c = GetParam();
    SetEnvironmentVariableA("VX_PICKER_DOUBLE", ("pictures=" + std::to_string(c.pictures)).c_str());
    if (c.pickerFromRegistry) {
        SetEnvironmentVariableA("VX_TWAIN_PICKER", nullptr);
        const std::string path = Double();
        ASSERT_EQ(RegSetKeyValueA(HKEY_CURRENT_USER, "Software\\VX2917 Stand-ins\\TWAIN", "Picker",
                                  REG_SZ, path.c_str(), static_cast<DWORD>(path.size() + 1)),
                  ERROR_SUCCESS);
    }

    const AppRun run = RunApp();
    ASSERT_TRUE(run.ended) << "the application hung";
    EXPECT_EQ(run.exitCode, 0u);

    const char* kDpi[] = {"72.01", "100.00", "72.00"};  // 2835, 3937 and no pels per metre
    const std::vector<std::string> transfers = Lines(Out("transfers.txt"));
    ASSERT_EQ(transfers.size(), static_cast<std::size_t>(c.pictures));
    for (int k = 0; k < c.pictures; ++k) {
        SCOPED_TRACE("picture " + std::to_string(k + 1));
        ExpectPictureSaved(k);
        const std::vector<std::string> f = Fields(transfers[k]);
        ASSERT_EQ(f.size(), 7u) << transfers[k];
        EXPECT_EQ(f[0], std::to_string(k + 1));
        EXPECT_EQ(f[1] + "x" + f[2], Size(k));
        EXPECT_EQ(f[3], std::to_string(vx::test::PackedPicture(k).size()));
        EXPECT_EQ(f[5], kDpi[k]);
        EXPECT_EQ(f[6], kDpi[k]);
    }
    EXPECT_FALSE(FileExists(Out("image_0" + std::to_string(c.pictures + 1) + ".bmp")));

    std::vector<std::string> expected = OpeningUpTo(c.pictures, Double());
    for (int k = 0; k < c.pictures; ++k) {
        const bool last = k + 1 == c.pictures;
        Append(expected, {
                             "2 ds>picker UI_GETIMAGEINFO - - -> " + Size(k),
                             "1 app>ds DAT_IMAGEINFO MSG_GET " + Size(k) + " -> TWRC_SUCCESS",
                         });
        if (last)
            expected.push_back("3 picker>ds DG_PICKER MSG_PICKER_CLOSE 0 -> TWRC_SUCCESS");
        Append(expected,
               {
                   "2 ds>picker UI_GETIMAGE - - -> block",
                   "1 app>ds DAT_IMAGENATIVEXFER MSG_GET - -> TWRC_XFERDONE",
                   std::string("2 ds>picker UI_ToNextSelectedImage - - -> ") + (last ? "0" : "1"),
               });
        if (last) {
            Append(expected, {
                                 "2 ds>picker UI_ToFirstImage - - -> 1",
                                 "2 ds>dsm DAT_NULL MSG_CLOSEDSREQ 0 -> TWRC_SUCCESS",
                             });
        }
        expected.push_back("1 app>ds DAT_PENDINGXFERS MSG_ENDXFER " +
                           std::to_string(c.pictures - k - 1) + " -> TWRC_SUCCESS");
    }
    Append(expected, kClosing);
    EXPECT_THAT(Conversation(Out("source.log")), testing::ElementsAreArray(expected));
}

INSTANTIATE_TEST_SUITE_P(Pickers, CompleteHandOff,
                         testing::Values(HandOffCase{"ThreeFromEnvironment", 3, false},
                                         HandOffCase{"OneFromRegistry", 1, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The picker announces two pictures but cannot hand out the second: the application
// sees the failed transfer and its condition, gives up what is pending, and closes
// the source itself (no close request comes from the picker).
TEST_F(TwainHandOff, FailedSecondPictureEndsTheTransferAndTheApplication) {
    SetEnvironmentVariableA("VX_PICKER_DOUBLE", "pictures=2,failGetImage=2");

    const AppRun run = RunApp();
    ASSERT_TRUE(run.ended) << "the application hung";
    EXPECT_EQ(run.exitCode, 1u);

    ExpectPictureSaved(0);
    EXPECT_FALSE(FileExists(Out("image_02.bmp")));
    const std::vector<std::string> transfers = Lines(Out("transfers.txt"));
    ASSERT_EQ(transfers.size(), 2u);
    EXPECT_EQ(Fields(transfers[0]).at(0), "1");
    EXPECT_EQ(transfers[1], "2 failed DAT_IMAGENATIVEXFER TWRC_FAILURE 5");  // operation error

    std::vector<std::string> expected = OpeningUpTo(2, Double());
    Append(expected, {
                         "2 ds>picker UI_GETIMAGEINFO - - -> " + Size(0),
                         "1 app>ds DAT_IMAGEINFO MSG_GET " + Size(0) + " -> TWRC_SUCCESS",
                         "2 ds>picker UI_GETIMAGE - - -> block",
                         "1 app>ds DAT_IMAGENATIVEXFER MSG_GET - -> TWRC_XFERDONE",
                         "2 ds>picker UI_ToNextSelectedImage - - -> 1",
                         "1 app>ds DAT_PENDINGXFERS MSG_ENDXFER 1 -> TWRC_SUCCESS",
                         "2 ds>picker UI_GETIMAGEINFO - - -> " + Size(1),
                         "1 app>ds DAT_IMAGEINFO MSG_GET " + Size(1) + " -> TWRC_SUCCESS",
                         "2 ds>picker UI_GETIMAGE - - -> null",
                         "1 app>ds DAT_IMAGENATIVEXFER MSG_GET - -> TWRC_FAILURE",
                         "1 app>ds DAT_STATUS MSG_GET 5 -> TWRC_SUCCESS",
                         "2 ds>picker UI_ToFirstImage - - -> 1",
                         "1 app>ds DAT_PENDINGXFERS MSG_RESET - -> TWRC_SUCCESS",
                     });
    Append(expected, kClosing);
    EXPECT_THAT(Conversation(Out("source.log")), testing::ElementsAreArray(expected));
}

struct BrokenPickerCase {
    const char* name;
    const char* file;  // in the binary folder
    const char* loadResult;
};
void PrintTo(const BrokenPickerCase& c, std::ostream* out) {
    *out << c.name;
}

class BrokenPicker : public TwainHandOff, public testing::WithParamInterface<BrokenPickerCase> {};

// A picker that cannot be loaded, or a library without the picker's exports: the
// source refuses to be enabled with an operation error, and the application closes.
TEST_P(BrokenPicker, SourceIsNotEnabledAndTheApplicationEnds) {
    const BrokenPickerCase c = GetParam();
    const std::string path = BinFolder() + c.file;
    SetEnvironmentVariableA("VX_TWAIN_PICKER", path.c_str());

    const AppRun run = RunApp();
    ASSERT_TRUE(run.ended) << "the application hung";
    EXPECT_EQ(run.exitCode, 1u);
    EXPECT_FALSE(FileExists(Out("transfers.txt")));
    const std::vector<std::string> expected = {
        "1 app>ds DAT_IDENTITY MSG_OPENDS - -> TWRC_SUCCESS",
        "1 app>ds DAT_CAPABILITY MSG_GET 0x0001 -> TWRC_FAILURE",
        "2 ds>picker LoadLibrary - " + path + " -> " + c.loadResult,
        "1 app>ds DAT_USERINTERFACE MSG_ENABLEDS - -> TWRC_FAILURE",
        "1 app>ds DAT_STATUS MSG_GET 5 -> TWRC_SUCCESS",
        "1 app>ds DAT_IDENTITY MSG_CLOSEDS - -> TWRC_SUCCESS",
    };
    EXPECT_THAT(Conversation(Out("source.log")), testing::ElementsAreArray(expected));
}

INSTANTIATE_TEST_SUITE_P(Pickers, BrokenPicker,
                         testing::Values(BrokenPickerCase{"Missing", "no_such_picker.dll", "null"},
                                         BrokenPickerCase{"WithoutExports", "picker_source.ds",
                                                          "missing-export"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Nobody presses ACQUIRE: the application's time limit ends it, with the picker
// disconnected and the source closed on the way out.
TEST_F(TwainHandOff, TimeLimitEndsAnApplicationThatGetsNoPictures) {
    SetEnvironmentVariableA("VX_PICKER_DOUBLE", "acquire=never");

    const AppRun run = RunApp(1);
    ASSERT_TRUE(run.ended) << "the application hung";
    EXPECT_EQ(run.exitCode, 3u);
    EXPECT_FALSE(FileExists(Out("transfers.txt")));
    std::vector<std::string> expected = OpeningUpTo(0, Double());
    expected.resize(expected.size() - 2);  // neither the announcement nor its relay
    Append(expected, kClosing);
    EXPECT_THAT(Conversation(Out("source.log")), testing::ElementsAreArray(expected));
}

}  // namespace
}  // namespace vx::test
