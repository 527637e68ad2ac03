// The whole road of one use, in another process: the TWAIN test application opens the
// platform's source manager, which loads the data source stand-in installed as its
// source; the source loads the real Quellam.dll and connects. The test plays the user
// at the picker window of that process (a page down, control clicks, ACQUIRE) with
// posted messages, then checks the saved bitmaps against the system's decoder and the
// order of the calls in the source's log.
//
// OverUsb serves the card through the Still Image stand-in; OverSerial runs inside
// scripts/with-serial-cameras, which serves the 30-picture test card on COM1.
#include <windows.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "standins/twain_source/source_install.h"
#include "tests/picker_wine/picker_host.h"
#include "tests/picker_wine_handoff/expected_picture.h"
#include "tests/wine_support/bin_folder.h"
#include "tests/wine_support/files.h"
#include "tests/wine_support/message_boxes.h"
#include "tests/wine_support/browser_grid.h"
#include "tests/wine_support/program_run.h"
#include "tests/wine_support/temp_folder.h"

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
        [](HWND window, LPARAM param) -> BOOL {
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

// The source's log without the identity requests of the manager's search for sources.
std::vector<std::string> Conversation(const std::string& logPath) {
    std::vector<std::string> lines;
    for (const std::string& line : ReadLines(logPath)) {
        if (line.find("app>ds DAT_IDENTITY MSG_GET ") == std::string::npos)
            lines.push_back(line);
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

// The conversation of a transfer of `pictures` pictures of this size that ends with
// the picker's close request.
std::vector<std::string> ExpectedConversation(int pictures, const std::string& size) {
    std::vector<std::string> expected = {
        "1 app>ds DAT_IDENTITY MSG_OPENDS - -> TWRC_SUCCESS",
        "1 app>ds DAT_CAPABILITY MSG_GET 0x0001 -> TWRC_FAILURE",
        "2 ds>picker LoadLibrary - " + BinPath("Quellam.dll") + " -> loaded",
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

class TwainRoad : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        installed_ = new twainsource::InstalledSource(BinPath("picker_source.ds"));
    }
    static void TearDownTestSuite() {
        delete installed_;
        installed_ = nullptr;
    }
    void SetUp() override { ASSERT_TRUE(installed_->ok()) << installed_->error(); }

    // Runs the application with the picker on this camera; meanwhile pages down once,
    // selects the pictures in these cells and presses ACQUIRE. Returns when it ended.
    // The application is started as a program starts another, inheriting this
    // environment, and waited for by itself: not in a job, since a Wine service that
    // the application happens to start first would keep a job open after it ended.
    void Run(const Environment& camera, const std::vector<int>& cells) {
        Environment environment = camera;
        environment.insert(environment.end(), {{"VX_TWAIN_PICKER", BinPath("Quellam.dll")},
                                               {"VX_TWAIN_LOG", log_},
                                               {"VX_STI_LOG", out_ / "sti.log"},
                                               {"VX_STI_FAULTS", ""}});
        for (const auto& [name, value] : environment)
            SetEnvironmentVariableA(name.c_str(), value.c_str());
        std::string command = "\"";  // appended to: GCC 12 warns on "\"" + path
        command += BinPath("twain_app.exe") + "\" \"" + out_.Path() + "\" --time-limit 60";
        STARTUPINFOA startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION app{};
        ASSERT_TRUE(CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                   nullptr, &startup, &app))
            << command;
        CloseHandle(app.hThread);
        const ULONGLONG deadline = GetTickCount64() + 90000;
        // UI_CONNECT has returned (its log line is written then): pictures listed.
        while (!HasLine(log_, "UI_CONNECT") && GetTickCount64() < deadline &&
               WaitForSingleObject(app.hProcess, 50) == WAIT_TIMEOUT) {
        }
        WindowSearch search{app.dwProcessId};
        EnumWindows(MatchPicker, reinterpret_cast<LPARAM>(&search));
        const HWND picker = search.found;
        if (picker != nullptr) {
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
        ASSERT_NE(picker, nullptr) << "no picker window in the application";
        ASSERT_TRUE(ended) << "the application hung; its windows: " << windows;
        EXPECT_EQ(exitCode, 0u);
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

    static twainsource::InstalledSource* installed_;
    TempFolder out_{"twain_road"};
    std::string log_ = out_ / "source.log";
};

twainsource::InstalledSource* TwainRoad::installed_ = nullptr;

// After NEXT the grid shows pictures 3 to 11: cells 0, 2 and 4 are pictures 3, 5, 7.
const std::vector<int> kCells = {0, 2, 4};
const std::vector<int> kPictures = {3, 5, 7};

TEST_F(TwainRoad, OverUsb) {
    const std::string card = out_ / "card";
    CopyCard("c30", card, 30);
    Run({{"VX_STI_CARD", card}, {"VX_STI_DEVICES", "VX2917"}}, kCells);
    ExpectSaved(card, kPictures);
    EXPECT_THAT(Conversation(log_), testing::ElementsAreArray(ExpectedConversation(3, "320x240")));
}

TEST_F(TwainRoad, OverSerial) {
    Run({{"VX_STI_DEVICES", "none"}}, kCells);
    ExpectSaved(TestCard("c30"), kPictures);
    EXPECT_THAT(Conversation(log_), testing::ElementsAreArray(ExpectedConversation(3, "320x240")));
}

}  // namespace
}  // namespace vx::test
