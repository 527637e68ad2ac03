// The whole road of one use, in another process: the TWAIN test application opens the
// platform's source manager, which loads the camera's data source (VX2917.ds, installed
// as the manager's source with the real Quellam.dll beside it); the source loads the
// picker and connects. The test plays the user at the picker window of that process (a
// page down, control clicks, ACQUIRE) with posted messages, then checks the saved
// bitmaps byte for byte against the system's decoder, and the calls in the source's log.
// The application behaves as the common kinds of application do (native or memory
// transfer, a fixed transfer count, no user interface asked for, a cancel after the
// first picture, capabilities queried first, the source closed while the picker is
// open), over both links.
//
// The Usb cases serve the card through the Still Image stand-in; the Serial cases run
// inside scripts/with-serial-cameras, which serves the 30-picture test card on COM1.
#include <windows.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cctype>
#include <memory>
#include <string>
#include <vector>

#include "tests/picker_wine/picker_host.h"
#include "tests/picker_wine_handoff/expected_picture.h"
#include "tests/wine_support/bin_folder.h"
#include "tests/wine_support/files.h"
#include "tests/wine_support/message_boxes.h"
#include "tests/wine_support/browser_grid.h"
#include "tests/wine_support/program_run.h"
#include "tests/wine_support/temp_folder.h"
#include "tests/wine_support/twain_install.h"

namespace vx::test {
namespace {

constexpr char kPickerCaption[] = "VX2917  V2.08 -- KESTRA";

struct WindowSearch {
    DWORD processId;
    HWND found = nullptr;
};

BOOL CALLBACK MatchPicker(HWND window, LPARAM param) {
    auto* search = reinterpret_cast<WindowSearch*>(param);
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    char caption[64] = {};
    GetWindowTextA(window, caption, sizeof caption);
    if (process == search->processId && std::string(caption) == kPickerCaption) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

// What the visible windows of a process show (a box left open is the usual reason for
// a hang), for a failure message.
std::string VisibleWindowsOf(DWORD processId) {
    struct Found {
        DWORD processId;
        std::string text;
    } found{processId, ""};
    EnumWindows(
        [](HWND window, LPARAM param) CALLBACK -> BOOL {
            auto* f = reinterpret_cast<Found*>(param);
            DWORD process = 0;
            GetWindowThreadProcessId(window, &process);
            if (process == f->processId && IsWindowVisible(window)) {
                const BoxSeen box = ReadBox(window);
                f->text += "[" + box.caption + "] \"" + box.text + "\"; ";
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found.text;
}

// The picker's path as the source logs it follows the manager's spelling of the source's
// own path (Wine writes the drive in lower case): such lines are compared in lower case.
std::string Lower(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The source's log without the identity requests of the manager's search for sources.
std::vector<std::string> Conversation(const std::string& logPath) {
    std::vector<std::string> lines;
    for (const std::string& line : ReadLines(logPath)) {
        if (line.find("app>ds DAT_IDENTITY MSG_GET ") == std::string::npos)
            lines.push_back(line.find("LoadLibrary") == std::string::npos ? line : Lower(line));
    }
    return lines;
}

bool HasLine(const std::string& logPath, const std::string& part) {
    for (const std::string& line : ReadLines(logPath)) {
        if (line.find(part) != std::string::npos)
            return true;
    }
    return false;
}

void Append(std::vector<std::string>& to, const std::vector<std::string>& lines) {
    to.insert(to.end(), lines.begin(), lines.end());
}

// The conversation of a native transfer of `pictures` pictures of this size that ends
// with the picker's close request.
std::vector<std::string> ExpectedConversation(int pictures, const std::string& size) {
    std::vector<std::string> expected = {
        "1 app>ds DAT_IDENTITY MSG_OPENDS - -> TWRC_SUCCESS",
        "1 app>ds DAT_CAPABILITY MSG_GET 0x0001 -> TWRC_SUCCESS",
        Lower("2 ds>picker LoadLibrary - " + InstalledTwainSource::PickerPath() + " -> loaded"),
        "2 ds>picker UI_CONNECT - 1 -> window",
        "1 app>ds DAT_USERINTERFACE MSG_ENABLEDS - -> TWRC_SUCCESS",
        "2 ds>dsm DAT_NULL MSG_XFERREADY 0 -> TWRC_SUCCESS",
        "1 picker>ds DG_PICKER MSG_PICKER_READY " + std::to_string(pictures) + " -> TWRC_SUCCESS",
    };
    for (int k = 0; k < pictures; ++k) {
        const bool last = k + 1 == pictures;
        Append(expected, {"2 ds>picker UI_GETIMAGEINFO - - -> " + size,
                          "1 app>ds DAT_IMAGEINFO MSG_GET " + size + " -> TWRC_SUCCESS"});
        if (last)
            expected.push_back("3 picker>ds DG_PICKER MSG_PICKER_CLOSE 0 -> TWRC_SUCCESS");
        Append(expected,
               {"2 ds>picker UI_GETIMAGE - - -> block",
                "1 app>ds DAT_IMAGENATIVEXFER MSG_GET - -> TWRC_XFERDONE",
                std::string("2 ds>picker UI_ToNextSelectedImage - - -> ") + (last ? "0" : "1")});
        if (last) {
            // The grid goes back to the row shown at ACQUIRE: the second one, paged to.
            Append(expected, {"2 ds>picker UI_ToFirstImage - - -> 1",
                              "2 ds>dsm DAT_NULL MSG_CLOSEDSREQ 0 -> TWRC_SUCCESS"});
        }
        expected.push_back("1 app>ds DAT_PENDINGXFERS MSG_ENDXFER " +
                           std::to_string(pictures - k - 1) + " -> TWRC_SUCCESS");
    }
    Append(expected, {"2 ds>picker UI_DISCONNECT - - -> 1",
                      "1 app>ds DAT_USERINTERFACE MSG_DISABLEDS - -> TWRC_SUCCESS",
                      "1 app>ds DAT_IDENTITY MSG_CLOSEDS - -> TWRC_SUCCESS"});
    return expected;
}

int Count(const std::vector<std::string>& lines, const std::string& part) {
    int n = 0;
    for (const std::string& line : lines)
        n += line.find(part) != std::string::npos ? 1 : 0;
    return n;
}

class TwainRoad : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        installed_ = new InstalledTwainSource(BinPath("VX2917.ds"), BinPath("Quellam.dll"));
    }
    static void TearDownTestSuite() {
        delete installed_;
        installed_ = nullptr;
    }
    void SetUp() override { ASSERT_TRUE(installed_->ok()) << installed_->error(); }

    // The camera each link serves: USB the card copied here, serial the test card on
    // COM1 (no still-image device then).
    Environment Camera(bool usb) {
        if (!usb)
            return {{"VX_STI_DEVICES", "none"}};
        card_ = out_ / "card";
        CopyCard("c30", card_, 30);
        return {{"VX_STI_CARD", card_}, {"VX_STI_DEVICES", "VX2917"}};
    }
    std::string Card(bool usb) const { return usb ? card_ : TestCard("c30"); }

    // Runs the application with these options and the picker on this camera;
    // meanwhile, unless `acquire` is false, pages down once, selects the pictures in
    // these cells and presses ACQUIRE. Returns the exit status when it ended. The
    // application is started as a program starts another, inheriting this environment,
    // and waited for by itself: not in a job, since a Wine service that the application
    // happens to start first would keep a job open after it ended.
    DWORD Run(const Environment& camera, const std::vector<int>& cells,
              const std::string& options = "", bool acquire = true) {
        Environment environment = camera;
        environment.insert(
            environment.end(),
            {{"VX_TWAIN_LOG", log_}, {"VX_STI_LOG", out_ / "sti.log"}, {"VX_STI_FAULTS", ""}});
        for (const auto& [name, value] : environment)
            SetEnvironmentVariableA(name.c_str(), value.c_str());
        std::string command = "\"";  // appended to: GCC 12 warns on "\"" + path
        command +=
            BinPath("twain_app.exe") + "\" \"" + out_.Path() + "\" --time-limit 60 " + options;
        STARTUPINFOA startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION app{};
        if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                            &startup, &app)) {
            ADD_FAILURE() << command;
            return 99;
        }
        CloseHandle(app.hThread);
        const ULONGLONG deadline = GetTickCount64() + 90000;
        // UI_CONNECT has returned (its log line is written then): pictures listed.
        while (!HasLine(log_, "UI_CONNECT") && GetTickCount64() < deadline &&
               WaitForSingleObject(app.hProcess, 50) == WAIT_TIMEOUT) {
        }
        WindowSearch search{app.dwProcessId};
        EnumWindows(MatchPicker, reinterpret_cast<LPARAM>(&search));
        const HWND picker = search.found;
        if (picker != nullptr && acquire) {
            PostMessageA(picker, WM_COMMAND, MAKEWPARAM(1021, BN_CLICKED), 0);  // NEXT
            for (int cell : cells) {
                const POINT p = PictureCentre(cell);
                const LPARAM at = MAKELPARAM(p.x, p.y);
                PostMessageA(picker, WM_LBUTTONDOWN, MK_LBUTTON | MK_CONTROL, at);
                PostMessageA(picker, WM_LBUTTONUP, MK_CONTROL, at);
            }
            PostMessageA(picker, WM_COMMAND, MAKEWPARAM(1001, BN_CLICKED),
                         reinterpret_cast<LPARAM>(GetDlgItem(picker, 1001)));
        }
        const ULONGLONG now = GetTickCount64();
        const DWORD left = now < deadline ? static_cast<DWORD>(deadline - now) : 0;
        const bool ended = WaitForSingleObject(app.hProcess, left) == WAIT_OBJECT_0;
        const std::string windows = ended ? "" : VisibleWindowsOf(app.dwProcessId);
        if (!ended)
            TerminateProcess(app.hProcess, 99);
        DWORD exitCode = 0;
        GetExitCodeProcess(app.hProcess, &exitCode);
        CloseHandle(app.hProcess);
        for (const auto& variable : environment)
            SetEnvironmentVariableA(variable.first.c_str(), nullptr);
        EXPECT_NE(picker, nullptr) << "no picker window in the application";
        EXPECT_TRUE(ended) << "the application hung; its windows: " << windows;
        return exitCode;
    }

    // The bitmaps saved are the card's pictures as the system's decoder makes them.
    void ExpectSaved(const std::string& card, const std::vector<int>& pictures) {
        const std::vector<std::string> names = CardPictureNames(card);
        for (std::size_t k = 0; k < pictures.size(); ++k) {
            const std::string name = names[static_cast<std::size_t>(pictures[k])];
            SCOPED_TRACE(name);
            const Bytes expected = ExpectedPicture(card + "\\" + name + ".JPG");
            ASSERT_FALSE(expected.empty());
            const std::string file = out_ / ("image_0" + std::to_string(k + 1) + ".bmp");
            EXPECT_EQ(FirstDifference(expected, BmpWithoutFileHeader(ReadBytes(file))), "");
        }
        EXPECT_FALSE(FileExists(out_ / ("image_0" + std::to_string(pictures.size() + 1) + ".bmp")));
        EXPECT_EQ(ReadLines(out_ / "transfers.txt").size(), pictures.size());
    }

    static InstalledTwainSource* installed_;
    TempFolder out_{"twain_road"};
    std::string log_ = out_ / "source.log";
    std::string card_;
};

InstalledTwainSource* TwainRoad::installed_ = nullptr;

// After NEXT the grid shows pictures 3 to 11: cells 0, 2 and 4 are pictures 3, 5, 7.
const std::vector<int> kCells = {0, 2, 4};
const std::vector<int> kPictures = {3, 5, 7};

// One kind of application: its options, how many of the three selected pictures it
// gets, and what its transfer lines say of each.
struct Kind {
    const char* name;
    const char* options;
    int pictures;
    const char* how;
};
void PrintTo(const Kind& c, std::ostream* out) {
    *out << c.name;
}

class TwainAcquisition : public TwainRoad, public testing::WithParamInterface<Kind> {
  protected:
    bool usb() const {
        const std::string suite =
            testing::UnitTest::GetInstance()->current_test_info()->test_suite_name();
        return suite.rfind("Usb/", 0) == 0;
    }
};

// The pictures the application gets are the decoder's, byte for byte; every kind ends
// with the source asking to be closed, and the picker disconnected before the source is
// disabled and closed.
TEST_P(TwainAcquisition, PicturesArriveByteForByte) {
    const Kind c = GetParam();
    const bool overUsb = usb();
    EXPECT_EQ(Run(Camera(overUsb), kCells, c.options), 0u);
    const std::vector<int> pictures(kPictures.begin(), kPictures.begin() + c.pictures);
    ExpectSaved(Card(overUsb), pictures);
    const std::vector<std::string> transfers = ReadLines(out_ / "transfers.txt");
    for (const std::string& line : transfers)
        EXPECT_EQ(line.substr(line.rfind(' ') + 1), c.how) << line;

    const std::vector<std::string> log = Conversation(log_);
    if (std::string(c.name) == "NativeAll") {
        EXPECT_THAT(log, testing::ElementsAreArray(ExpectedConversation(3, "320x240")));
        return;
    }
    EXPECT_EQ(Count(log, "ds>picker UI_GETIMAGE -"), c.pictures);
    EXPECT_EQ(Count(log, "MSG_CLOSEDSREQ"), 1);
    ASSERT_GE(log.size(), 3u);
    const std::vector<std::string> closing(log.end() - 3, log.end());
    EXPECT_THAT(closing,
                testing::ElementsAre("2 ds>picker UI_DISCONNECT - - -> 1",
                                     "1 app>ds DAT_USERINTERFACE MSG_DISABLEDS - -> TWRC_SUCCESS",
                                     "1 app>ds DAT_IDENTITY MSG_CLOSEDS - -> TWRC_SUCCESS"));
}

// 320 x 240 pictures: 960-byte rows, ten to a strip of 10000 bytes, 24 strips each.
const Kind kKinds[] = {
    {"NativeAll", "", 3, "native"},
    {"MemoryInStripsOf10000Bytes", "--memory 10000", 3, "memory/24"},
    {"TransferCountTwo", "--count 2", 2, "native"},
    {"WithoutUserInterface", "--no-ui", 3, "native"},
    {"ResetAfterTheFirst", "--reset-after-first", 1, "native"},
};
std::string KindName(const testing::TestParamInfo<Kind>& info) {
    return info.param.name;
}
INSTANTIATE_TEST_SUITE_P(Usb, TwainAcquisition, testing::ValuesIn(kKinds), KindName);
INSTANTIATE_TEST_SUITE_P(Serial, TwainAcquisition, testing::ValuesIn(kKinds), KindName);

// What an application that asks everything first reads, through the manager, for each
// capability the source lists (and one it does not); then it acquires as usual.
TEST_F(TwainRoad, UsbCapabilitiesQueriedFirst) {
    EXPECT_EQ(Run(Camera(true), {0}, "--query-caps"), 0u);
    ExpectSaved(card_, {3});
    struct Answers {
        const char* cap;
        const char* get;
        const char* current;  // and default
        const char* support;
    };
    const std::string supported =
        "ARRAY UINT16 0x1005,0x0001,0x100E,0x100B,0x0103,0x0101,0x112B,0x0100,0x0102,0x1118,"
        "0x1119,0x1120,0x1111,0x1112";
    const Answers table[] = {
        {"0x1005", supported.c_str(), supported.c_str(), "ONEVALUE INT32 13"},
        {"0x0001", "ONEVALUE INT16 -1", "ONEVALUE INT16 -1", "ONEVALUE INT32 31"},
        {"0x100E", "ONEVALUE BOOL 0", "ONEVALUE BOOL 0", "ONEVALUE INT32 13"},
        {"0x100B", "ONEVALUE BOOL 1", "ONEVALUE BOOL 1", "ONEVALUE INT32 31"},
        {"0x0103", "ENUMERATION UINT16 0,2 current=0 default=0", "ONEVALUE UINT16 0",
         "ONEVALUE INT32 31"},
        {"0x0101", "ONEVALUE UINT16 2", "ONEVALUE UINT16 2", "ONEVALUE INT32 31"},
        {"0x112B", "ONEVALUE UINT16 24", "ONEVALUE UINT16 24", "ONEVALUE INT32 31"},
        {"0x0100", "ONEVALUE UINT16 0", "ONEVALUE UINT16 0", "ONEVALUE INT32 31"},
        {"0x0102", "ONEVALUE UINT16 0", "ONEVALUE UINT16 0", "ONEVALUE INT32 31"},
        {"0x1118", "ONEVALUE FIX32 72.01", "ONEVALUE FIX32 72.01", "ONEVALUE INT32 31"},
        {"0x1119", "ONEVALUE FIX32 72.01", "ONEVALUE FIX32 72.01", "ONEVALUE INT32 31"},
        {"0x1120", "ONEVALUE UINT16 0", "ONEVALUE UINT16 0", "ONEVALUE INT32 31"},
        {"0x1111", "ONEVALUE FIX32 24.89", "ONEVALUE FIX32 24.89", "ONEVALUE INT32 13"},
        {"0x1112", "ONEVALUE FIX32 16.66", "ONEVALUE FIX32 16.66", "ONEVALUE INT32 13"},
        {"0x100F", "FAILURE 13", "FAILURE 13", "FAILURE 13"},  // not supported
    };
    std::vector<std::string> expected = {"0x1005 MSG_GET " + supported};
    for (const Answers& a : table) {
        const std::string cap = a.cap;
        if (cap != "0x1005")
            expected.push_back(cap + " MSG_GET " + a.get);
        Append(expected,
               {cap + " MSG_GETCURRENT " + a.current, cap + " MSG_GETDEFAULT " + a.current,
                cap + " MSG_QUERYSUPPORT " + a.support});
    }
    EXPECT_THAT(ReadLines(out_ / "caps.txt"), testing::ElementsAreArray(expected));
}

// An application that closes the source while the picker is open, without disabling
// it: the picker window is gone and the library released within its process.
TEST_F(TwainRoad, UsbSourceClosedWhileThePickerIsOpen) {
    EXPECT_EQ(Run(Camera(true), {}, "--close-while-open", false), 0u);
    EXPECT_THAT(ReadLines(out_ / "closed.txt"),
                testing::ElementsAre("picker-windows 0", "picker-library 0"));
    const std::vector<std::string> log = Conversation(log_);
    ASSERT_GE(log.size(), 2u);
    EXPECT_THAT(std::vector<std::string>(log.end() - 2, log.end()),
                testing::ElementsAre("2 ds>picker UI_DISCONNECT - - -> 1",
                                     "1 app>ds DAT_IDENTITY MSG_CLOSEDS - -> TWRC_SUCCESS"));
    EXPECT_EQ(Count(log, "UI_GETIMAGE"), 0);
}

// The manager lists the source with its identity among the sources it has.
TEST_F(TwainRoad, UsbSourceListedByTheManager) {
    // Appended piece by piece: GCC 12 warns falsely (-Wrestrict) on "literal" + string.
    std::string command = "\"";
    command += BinPath("twain_app.exe");
    command += "\" \"";
    command += out_.Path();
    command += "\" --list";
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION app{};
    std::string line = command;
    ASSERT_TRUE(CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                               &startup, &app));
    CloseHandle(app.hThread);
    EXPECT_EQ(WaitForSingleObject(app.hProcess, 30000), WAIT_OBJECT_0);
    DWORD exitCode = 99;
    GetExitCodeProcess(app.hProcess, &exitCode);
    CloseHandle(app.hProcess);
    EXPECT_EQ(exitCode, 0u);
    EXPECT_THAT(ReadLines(out_ / "sources.txt"),
                testing::Contains("KESTRA|VX2917|VX2917|2.08|2.8|1.9|3"));
}

}  // namespace
}  // namespace vx::test
