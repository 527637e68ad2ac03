// The picture hand-off through TWAIN under Wine: the test application (twain_app.exe)
// opens the platform's source manager, which loads the camera's data source (VX2917.ds)
// installed as its source; the source loads the picker test double installed beside it
// as Quellam.dll and pulls the pictures out of it. Checked: the files the application saved against
// what the double served, the application's transfer lines and exit status, and the order of the
// calls in the source's log (a line of depth d+1 right above a line of depth d was made inside it).
#include <windows.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <cctype>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "tests/wine_support/twain_install.h"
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

// The log's data of each strip of picture k in buffers of this many bytes: whole rows
// from the top, "rowsFIRST+COUNT".
std::vector<std::string> Strips(int k, int bufferBytes) {
    const vx::test::PictureShape shape = vx::test::kShapes[k];
    const int perStrip = bufferBytes / (shape.width * 3);
    std::vector<std::string> strips;
    for (int row = 0; row < shape.height; row += perStrip)
        strips.push_back("rows" + std::to_string(row) + "+" +
                         std::to_string(std::min(perStrip, shape.height - row)));
    return strips;
}

std::string Size(int k) {
    const vx::test::PictureShape shape = vx::test::kShapes[k];
    return std::to_string(shape.width) + "x" + std::to_string(shape.height);
}

// The picker's path as the source logs it follows the manager's spelling of the source's
// own path (Wine writes the drive in lower case): such lines are compared in lower case.
std::string Lower(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The source's log without the identity requests of the manager's search for sources
// (how often it asks is the manager's business).
std::vector<std::string> Conversation(const std::string& logPath) {
    std::vector<std::string> lines;
    for (const std::string& line : Lines(logPath)) {
        if (line.find("app>ds DAT_IDENTITY MSG_GET ") == std::string::npos)
            lines.push_back(line.find("LoadLibrary") == std::string::npos ? line : Lower(line));
    }
    return lines;
}

// The conversation up to the picker's announcement of `pictures` pictures.
std::vector<std::string> OpeningUpTo(int pictures, const std::string& pickerPath) {
    return {
        "1 app>ds DAT_IDENTITY MSG_OPENDS - -> TWRC_SUCCESS",
        "1 app>ds DAT_CAPABILITY MSG_GET 0x0001 -> TWRC_SUCCESS",
        Lower("2 ds>picker LoadLibrary - " + pickerPath + " -> loaded"),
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
    // The picker library installed beside the source: the double unless a test says.
    virtual std::string PickerFile() const { return Double(); }

    void SetUp() override {
        installed_ =
            std::make_unique<InstalledTwainSource>(BinFolder() + "VX2917.ds", PickerFile());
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
        SetEnvironmentVariableA("VX_TWAIN_LOG", Out("source.log").c_str());
        SetEnvironmentVariableA("VX_PICKER_DOUBLE", nullptr);
    }

    void TearDown() override {
        for (const char* variable : {"VX_TWAIN_LOG", "VX_PICKER_DOUBLE"})
            SetEnvironmentVariableA(variable, nullptr);
        installed_.reset();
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
    AppRun RunApp(int timeLimitSeconds = 20, const std::string& options = "") {
        std::string command = "\"" + BinFolder() + "twain_app.exe\" \"" + outDir_ +
                              "\" --time-limit " + std::to_string(timeLimitSeconds) + " " + options;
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

    // `reassembled`: from the strips of a memory transfer, whose resolution (72 dots per
    // inch where the header states none) is turned back into pixels per metre.
    void ExpectPictureSaved(int k, bool reassembled = false) {
        const std::string file = Out("image_0" + std::to_string(k + 1) + ".bmp");
        std::string expected = ExpectedBmp(k);
        if (reassembled && vx::test::kShapes[k].pelsPerMeter == 0) {
            for (const std::size_t at : {14 + 24, 14 + 28})
                expected.replace(at, 4, std::string("\x13\x0B\0\0", 4));  // 2835
        }
        EXPECT_TRUE(ReadAll(file) == expected) << file << " differs from picture " << k;
    }

    std::unique_ptr<InstalledTwainSource> installed_;
    std::string outDir_;
};

struct HandOffCase {
    const char* name;
    int pictures;
    int stripBytes;  // 0: native transfers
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

    const std::string options = c.stripBytes ? "--memory " + std::to_string(c.stripBytes) : "";
    const AppRun run = RunApp(20, options);
    ASSERT_TRUE(run.ended) << "the application hung";
    EXPECT_EQ(run.exitCode, 0u);

    const char* kDpi[] = {"72.01", "100.00", "72.00"};  // 2835, 3937 and no pels per metre
    const std::vector<std::string> transfers = Lines(Out("transfers.txt"));
    ASSERT_EQ(transfers.size(), static_cast<std::size_t>(c.pictures));
    for (int k = 0; k < c.pictures; ++k) {
        SCOPED_TRACE("picture " + std::to_string(k + 1));
        ExpectPictureSaved(k, c.stripBytes != 0);
        const std::vector<std::string> f = Fields(transfers[k]);
        ASSERT_EQ(f.size(), 8u) << transfers[k];
        EXPECT_EQ(f[0], std::to_string(k + 1));
        EXPECT_EQ(f[1] + "x" + f[2], Size(k));
        EXPECT_EQ(f[3], std::to_string(vx::test::PackedPicture(k).size()));
        EXPECT_EQ(f[5], kDpi[k]);
        EXPECT_EQ(f[6], kDpi[k]);
        EXPECT_EQ(f[7], c.stripBytes ? "memory/" + std::to_string(Strips(k, c.stripBytes).size())
                                     : std::string("native"));
    }
    EXPECT_FALSE(FileExists(Out("image_0" + std::to_string(c.pictures + 1) + ".bmp")));

    std::vector<std::string> expected = OpeningUpTo(c.pictures, InstalledTwainSource::PickerPath());
    if (c.stripBytes != 0)  // the mechanism negotiated after the transfer count was read
        expected.insert(expected.begin() + 2,
                        "1 app>ds DAT_CAPABILITY MSG_SET 0x0103 -> TWRC_SUCCESS");
    for (int k = 0; k < c.pictures; ++k) {
        const bool last = k + 1 == c.pictures;
        Append(expected, {
                             "2 ds>picker UI_GETIMAGEINFO - - -> " + Size(k),
                             "1 app>ds DAT_IMAGEINFO MSG_GET " + Size(k) + " -> TWRC_SUCCESS",
                         });
        if (c.stripBytes != 0)
            expected.push_back("1 app>ds DAT_SETUPMEMXFER MSG_GET - -> TWRC_SUCCESS");
        if (last)  // made from inside UI_GETIMAGE
            expected.push_back("3 picker>ds DG_PICKER MSG_PICKER_CLOSE 0 -> TWRC_SUCCESS");
        expected.push_back("2 ds>picker UI_GETIMAGE - - -> block");
        if (c.stripBytes == 0) {
            expected.push_back("1 app>ds DAT_IMAGENATIVEXFER MSG_GET - -> TWRC_XFERDONE");
        } else {
            // The picture comes from the picker with the first strip; then each strip.
            const std::vector<std::string> strips = Strips(k, c.stripBytes);
            for (std::size_t i = 0; i < strips.size(); ++i)
                expected.push_back("1 app>ds DAT_IMAGEMEMXFER MSG_GET " + strips[i] + " -> " +
                                   (i + 1 == strips.size() ? "TWRC_XFERDONE" : "TWRC_SUCCESS"));
        }
        expected.push_back(std::string("2 ds>picker UI_ToNextSelectedImage - - -> ") +
                           (last ? "0" : "1"));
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
                         testing::Values(HandOffCase{"ThreeNative", 3, 0},
                                         HandOffCase{"OneNative", 1, 0},
                                         HandOffCase{"ThreeInStripsOf250Bytes", 3, 250}),
                         [](const auto& info) { return std::string(info.param.name); });

// The picker announces two pictures but cannot hand out the second: the application
// sees the failed transfer and its condition and gives up what is pending; the source
// asks to be closed (the picker's controls stay disabled) and the application closes
// it.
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

    std::vector<std::string> expected = OpeningUpTo(2, InstalledTwainSource::PickerPath());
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
                         "2 ds>dsm DAT_NULL MSG_CLOSEDSREQ 0 -> TWRC_SUCCESS",
                         "1 app>ds DAT_PENDINGXFERS MSG_RESET - -> TWRC_SUCCESS",
                     });
    Append(expected, kClosing);
    EXPECT_THAT(Conversation(Out("source.log")), testing::ElementsAreArray(expected));
}

struct BrokenPickerCase {
    const char* name;
    const char* file;  // in the binary folder, installed as Quellam.dll; "": none
    const char* loadResult;
};
void PrintTo(const BrokenPickerCase& c, std::ostream* out) {
    *out << c.name;
}

class BrokenPicker : public TwainHandOff, public testing::WithParamInterface<BrokenPickerCase> {
  protected:
    std::string PickerFile() const override {
        return *GetParam().file ? BinFolder() + GetParam().file : "";
    }
};

// No picker library beside the source, or a library there without the picker's
// exports: the source refuses to be enabled with an operation error, and the
// application closes. (The picker is never looked for anywhere else.)
TEST_P(BrokenPicker, SourceIsNotEnabledAndTheApplicationEnds) {
    const BrokenPickerCase c = GetParam();
    const std::string path = InstalledTwainSource::PickerPath();

    const AppRun run = RunApp();
    ASSERT_TRUE(run.ended) << "the application hung";
    EXPECT_EQ(run.exitCode, 1u);
    EXPECT_FALSE(FileExists(Out("transfers.txt")));
    const std::vector<std::string> expected = {
        "1 app>ds DAT_IDENTITY MSG_OPENDS - -> TWRC_SUCCESS",
        "1 app>ds DAT_CAPABILITY MSG_GET 0x0001 -> TWRC_SUCCESS",
        Lower("2 ds>picker LoadLibrary - " + path + " -> " + c.loadResult),
        "1 app>ds DAT_USERINTERFACE MSG_ENABLEDS - -> TWRC_FAILURE",
        "1 app>ds DAT_STATUS MSG_GET 5 -> TWRC_SUCCESS",
        "1 app>ds DAT_IDENTITY MSG_CLOSEDS - -> TWRC_SUCCESS",
    };
    EXPECT_THAT(Conversation(Out("source.log")), testing::ElementsAreArray(expected));
}

INSTANTIATE_TEST_SUITE_P(Pickers, BrokenPicker,
                         testing::Values(BrokenPickerCase{"Missing", "", "null"},
                                         BrokenPickerCase{"WithoutExports", "VX2917.ds",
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
    std::vector<std::string> expected = OpeningUpTo(0, InstalledTwainSource::PickerPath());
    expected.resize(expected.size() - 2);  // neither the announcement nor its relay
    Append(expected, kClosing);
    EXPECT_THAT(Conversation(Out("source.log")), testing::ElementsAreArray(expected));
}

// CAP_XFERCOUNT 2 with three pictures selected: two transfers, then the source asks to
// be closed although the picker never handed out its last picture.
TEST_F(TwainHandOff, TransferCountEndsTheAcquisitionAfterThatMany) {
    SetEnvironmentVariableA("VX_PICKER_DOUBLE", "pictures=3");

    const AppRun run = RunApp(20, "--count 2");
    ASSERT_TRUE(run.ended) << "the application hung";
    EXPECT_EQ(run.exitCode, 0u);
    EXPECT_EQ(Lines(Out("transfers.txt")).size(), 2u);
    ExpectPictureSaved(0);
    ExpectPictureSaved(1);
    const std::vector<std::string> log = Conversation(Out("source.log"));
    EXPECT_THAT(log, testing::Contains("1 app>ds DAT_CAPABILITY MSG_SET 0x0001 -> TWRC_SUCCESS"));
    EXPECT_THAT(log, testing::Not(testing::Contains(testing::HasSubstr("MSG_PICKER_CLOSE"))));
    const std::vector<std::string> tail(log.end() - 7, log.end());
    EXPECT_THAT(tail,
                testing::ElementsAre("2 ds>picker UI_ToNextSelectedImage - - -> 1",
                                     "2 ds>picker UI_ToFirstImage - - -> 1",
                                     "2 ds>dsm DAT_NULL MSG_CLOSEDSREQ 0 -> TWRC_SUCCESS",
                                     "1 app>ds DAT_PENDINGXFERS MSG_ENDXFER 0 -> TWRC_SUCCESS",
                                     kClosing[0], kClosing[1], kClosing[2]));
}

// An application that cancels after the first picture: MSG_RESET gives up the rest and
// the source asks to be closed.
TEST_F(TwainHandOff, ResetAfterTheFirstPicture) {
    SetEnvironmentVariableA("VX_PICKER_DOUBLE", "pictures=3");

    const AppRun run = RunApp(20, "--reset-after-first");
    ASSERT_TRUE(run.ended) << "the application hung";
    EXPECT_EQ(run.exitCode, 0u);
    EXPECT_EQ(Lines(Out("transfers.txt")).size(), 1u);
    ExpectPictureSaved(0);
    const std::vector<std::string> log = Conversation(Out("source.log"));
    const std::vector<std::string> tail(log.end() - 7, log.end());
    EXPECT_THAT(tail,
                testing::ElementsAre("1 app>ds DAT_PENDINGXFERS MSG_ENDXFER 2 -> TWRC_SUCCESS",
                                     "2 ds>picker UI_ToFirstImage - - -> 1",
                                     "2 ds>dsm DAT_NULL MSG_CLOSEDSREQ 0 -> TWRC_SUCCESS",
                                     "1 app>ds DAT_PENDINGXFERS MSG_RESET - -> TWRC_SUCCESS",
                                     kClosing[0], kClosing[1], kClosing[2]));
}

// An application that closes the source while the picker is open (no disable first):
// the picker window is gone and the library released, inside the same process.
TEST_F(TwainHandOff, CloseWhileThePickerIsOpen) {
    SetEnvironmentVariableA("VX_PICKER_DOUBLE", "acquire=never");

    const AppRun run = RunApp(20, "--close-while-open");
    ASSERT_TRUE(run.ended) << "the application hung";
    EXPECT_EQ(run.exitCode, 0u);
    EXPECT_EQ(Lines(Out("closed.txt")),
              (std::vector<std::string>{"picker-windows 0", "picker-library 0"}));
    std::vector<std::string> expected = OpeningUpTo(0, InstalledTwainSource::PickerPath());
    expected.resize(expected.size() - 2);
    Append(expected, {"2 ds>picker UI_DISCONNECT - - -> 1",
                      "1 app>ds DAT_IDENTITY MSG_CLOSEDS - -> TWRC_SUCCESS"});
    EXPECT_THAT(Conversation(Out("source.log")), testing::ElementsAreArray(expected));
    DeleteFileA(Out("closed.txt").c_str());
}

}  // namespace
}  // namespace vx::test
