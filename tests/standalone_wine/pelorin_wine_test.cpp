// Pelorin.exe under wine64, driven the way a user and an automation client drive it:
// started with and without the option words, closed by every path while a client
// holds it and while none does, its about box, and the browser on a USB card. (Its
// minimised icon is pelorin_dialog_test's.)

#include <windows.h>

#include <objbase.h>
#include <oleauto.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <utility>
#include <vector>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "standalone/automation_ids.h"
#include "standalone/server_registration.h"
#include "tests/standalone_wine/pelorin_windows.h"
#include "tests/wine_support/bin_folder.h"
#include "tests/wine_support/browser_grid.h"
#include "tests/wine_support/message_boxes.h"
#include "tests/wine_support/program_run.h"
#include "tests/wine_support/screenshot.h"

namespace vx::test {
namespace {

constexpr char kClassId[] = "{A3B671B8-E597-473A-8EAC-108A998533A4}";
constexpr DWORD kWindowMs = 15000;  // for a copy's dialog or box to appear
constexpr DWORD kEndMs = 10000;     // for a copy to end after its last reason to live

std::string Program() {
    return BinPath("Pelorin.exe");
}

std::string CardFolder() {
    return BinFolder() + "..\\" VX_CAMERA_CARDS "\\c30";
}

bool WaitFor(const std::function<bool()>& condition, DWORD timeLimitMs) {
    const ULONGLONG end = GetTickCount64() + timeLimitMs;
    while (!condition()) {
        if (GetTickCount64() >= end)
            return false;
        Sleep(20);
    }
    return true;
}

bool WaitForProcessWindowGone(HWND window, DWORD timeLimitMs) {
    return WaitFor([&] { return IsWindow(window) == FALSE; }, timeLimitMs);
}

int DistinctColours(const Screenshot& shot, const RECT& area) {
    std::set<std::uint32_t> colours;
    for (int y = area.top; y < area.bottom; ++y) {
        for (int x = area.left; x < area.right; ++x) {
            if (const std::optional<Rgb> c = shot.At(x, y))
                colours.insert(std::uint32_t{c->r} << 16 | std::uint32_t{c->g} << 8 | c->b);
        }
    }
    return static_cast<int>(colours.size());
}

const Environment kNoCamera = {{"VX_STI_DEVICES", "none"}};

// A copy started by the user: the start-up message (without a camera) answered, then
// the dialog, closed with the caption's close button at the end.
class UserStart {
  public:
    UserStart(const std::string& arguments, const Environment& environment)
        : run_(Program(), arguments, RunOptions{.environment = environment}) {}

    std::vector<BoxSeen> AnswerStartUpMessage() {
        return AnswerBoxes({kProgramCaption, run_.ProcessId()}, {{kStartUpMessage, IDOK}},
                           kWindowMs);
    }
    HWND Dialog() { return WaitForDialog(kBrowserCaption, run_.ProcessId(), kWindowMs); }
    RunResult Close() {
        if (HWND dialog = Dialog()) {
            // A disabled window ignores its system commands: until the start-up
            // message's box has gone, the close would be lost.
            WaitFor([&] { return IsWindowEnabled(dialog) != FALSE; }, kWindowMs);
            PostMessageA(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
        }
        return run_.Finish();
    }
    // Waits for the copy to end by itself.
    RunResult Finish() { return run_.Finish(); }
    DWORD ProcessId() const { return run_.ProcessId(); }

  private:
    RunningProgram run_;
};

// A start by the user without the option words writes the entries; with them it
// does not, and the words count in exact case only.
TEST(PelorinRegistration, WrittenOnEveryUserStartOnly) {
    struct Case {
        const char* arguments;
        bool written;
    };
    const Case cases[] = {
        {"", true},
        {"-Embedding", false},
        {"/Automation", false},
        {"/Embedding", false},
        {"-Automation", false},
        {"-embedding", true},
        {"extra /AUTOMATION", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("arguments: \"") + c.arguments + "\"");
        DeleteClassEntries(kPelorinProgId, kClassId);
        UserStart start(c.arguments, kNoCamera);
        const std::vector<BoxSeen> boxes = start.AnswerStartUpMessage();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, kStartUpMessage);
        ASSERT_NE(start.Dialog(), nullptr);
        const RunResult result = start.Close();
        EXPECT_FALSE(result.timedOut);
        if (c.written) {
            EXPECT_EQ(ClassesDefault(std::string(kPelorinProgId) + "\\CLSID"), kClassId);
            EXPECT_EQ(ClassesDefault(std::string("CLSID\\") + kClassId + "\\LocalServer32"),
                      Program());
            EXPECT_EQ(ClassesDefault(std::string("CLSID\\") + kClassId + "\\ProgID"),
                      kPelorinProgId);
        } else {
            EXPECT_EQ(ClassesDefault(kPelorinProgId), "(missing)");
            EXPECT_EQ(ClassesDefault(std::string("CLSID\\") + kClassId), "(missing)");
        }
    }
}

// Both places are written: the user's classes (where a standard user's start can write
// on Windows) and the machine's (the only ones Wine's lookup reads). Wine's lookup then
// finds this program, so nothing more than the start-up message is shown.
TEST(PelorinRegistration, WrittenForTheUserAndTheMachineWithoutABox) {
    DeleteClassEntries(kPelorinProgId, kClassId);
    UserStart start("", kNoCamera);
    const std::vector<BoxSeen> boxes = start.AnswerStartUpMessage();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, kStartUpMessage);
    EXPECT_FALSE(start.Close().timedOut);
    for (HKEY root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER}) {
        EXPECT_EQ(ClassesDefault(std::string(kPelorinProgId) + "\\CLSID", root), kClassId);
        EXPECT_EQ(ClassesDefault(std::string("CLSID\\") + kClassId + "\\LocalServer32", root),
                  Program());
    }
}

// A start whose machine-wide writes are refused, as a standard user's are on Windows.
// Simulated with the class id key made volatile beforehand: the registry then refuses
// the lasting subkeys below it, as it refuses a standard user. The user's own entries
// are written, but Wine's lookup reads only the machine's, so automation cannot work:
// the user is told once, before the dialog, and the program goes on.
TEST(PelorinRegistration, RefusedMachineWritesTheLookupCannotSeeAroundAreReported) {
    // The volatile key would refuse every later start's entries too: gone in any case.
    struct Cleanup {
        Cleanup() { DeleteClassEntries(kPelorinProgId, kClassId); }
        ~Cleanup() { DeleteClassEntries(kPelorinProgId, kClassId); }
    } cleanup;
    HKEY volatileKey = nullptr;
    const std::string classKey = std::string("Software\\Classes\\CLSID\\") + kClassId;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, classKey.c_str(), 0, nullptr, REG_OPTION_VOLATILE,
                              KEY_ALL_ACCESS, nullptr, &volatileKey, nullptr),
              ERROR_SUCCESS);
    RegCloseKey(volatileKey);

    UserStart start("", kNoCamera);
    const std::vector<BoxSeen> boxes =
        AnswerBoxes({kProgramCaption, start.ProcessId()},
                    {{vx::kTextAutomationUnavailable, IDOK}, {kStartUpMessage, IDOK}}, kWindowMs);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, vx::kTextAutomationUnavailable);
    EXPECT_EQ(boxes[1].text, kStartUpMessage);
    EXPECT_NE(start.Dialog(), nullptr) << "the program goes on";
    EXPECT_FALSE(start.Close().timedOut);
    EXPECT_EQ(ClassesDefault(std::string("CLSID\\") + kClassId + "\\LocalServer32"), "(missing)")
        << "the machine-wide write was refused";
    EXPECT_EQ(
        ClassesDefault(std::string("CLSID\\") + kClassId + "\\LocalServer32", HKEY_CURRENT_USER),
        Program());
}

// Without a camera the start-up message is the only box, and the dialog stays open
// with an empty grid and every button usable.
TEST(PelorinBrowser, WithoutACameraShowsOnlyTheStartUpMessage) {
    UserStart start("", kNoCamera);
    const std::vector<BoxSeen> boxes = start.AnswerStartUpMessage();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, kStartUpMessage);
    EXPECT_EQ(boxes[0].buttons, std::vector<int>{IDOK});
    HWND dialog = start.Dialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(WaitForVisibility(dialog, true, kWindowMs));
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, 1002)));   // FROMDSC can try again
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(dialog, 1005)));  // no paging: empty grid
    const Screenshot shot = CaptureClient(dialog);
    EXPECT_EQ(shot.Count(RECT{0, 0, 370, 420}, Rgb{0, 225, 0}), 0) << "no labels";
    EXPECT_FALSE(start.Close().timedOut);
}

// On a card of 30 pictures the grid shows the first nine with their labels; NEXT is
// shown and enabled, PREV shown and disabled; ACQUIRE and the tips stay disabled.
TEST(PelorinBrowser, OpensOnAUsbCardShowingTheGrid) {
    UserStart start("", {{"VX_STI_CARD", CardFolder()}});
    HWND dialog = start.Dialog();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(WaitForVisibility(dialog, true, kWindowMs));
    EXPECT_FALSE(AnswerBox({kProgramCaption, start.ProcessId()}, IDOK, 500)) << "no message";
    EXPECT_TRUE(IsWindowVisible(GetDlgItem(dialog, 1005)) &&
                IsWindowEnabled(GetDlgItem(dialog, 1005)));
    EXPECT_TRUE(IsWindowVisible(GetDlgItem(dialog, 1004)));
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, 1004)));
    for (int id : {1007, 1010, 1011})
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, id))) << "control " << id;
    // Nine cells, each with a picture in its frame and a green label below it.
    const auto gridDrawn = [](const Screenshot& shot) {
        for (int cell = 0; cell < kGridCells; ++cell) {
            const POINT label = LabelCorner(cell);
            if (DistinctColours(shot, PictureArea(cell)) <= 50 ||
                shot.Count(RECT{label.x, label.y, label.x + 100, label.y + 16}, Rgb{0, 225, 0}) <=
                    20)
                return false;
        }
        return true;
    };
    RedrawWindow(dialog, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    Screenshot shot;
    // Another process paints it: wait until the screen shows the grid.
    EXPECT_TRUE(WaitFor([&] { return gridDrawn(shot = CaptureClient(dialog)); }, kWindowMs));
    shot.WritePng(ScreenshotPath("pelorin-card.png"));
    EXPECT_FALSE(start.Close().timedOut);
}

// The about box from the system menu (the low four bits of the command do not count).
TEST(PelorinShell, AboutBoxFromTheSystemMenu) {
    UserStart start("", kNoCamera);
    ASSERT_EQ(start.AnswerStartUpMessage().size(), 1u);
    HWND dialog = start.Dialog();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(WaitForVisibility(dialog, true, kWindowMs));

    for (WPARAM command : {WPARAM{0x10}, WPARAM{0x13}}) {
        SCOPED_TRACE("system command " + std::to_string(command));
        PostMessageA(dialog, WM_SYSCOMMAND, command, 0);
        HWND about = WaitForDialog(kAboutCaption, start.ProcessId(), kWindowMs);
        ASSERT_NE(about, nullptr);
        ASSERT_TRUE(WaitForVisibility(about, true, kWindowMs));
        const std::vector<std::string> texts = ChildTexts(about);
        EXPECT_NE(std::find(texts.begin(), texts.end(), "VX2917 Version 2.08"), texts.end());
        EXPECT_NE(std::find(texts.begin(), texts.end(), "OK"), texts.end());
        EXPECT_FALSE(IsWindowEnabled(dialog)) << "the about box is modal";
        PostMessageA(about, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        EXPECT_TRUE(WaitForProcessWindowGone(about, kWindowMs));
        EXPECT_TRUE(IsWindowEnabled(dialog));
    }

    EXPECT_FALSE(start.Close().timedOut);
}

// Without a client holding it, Enter, Escape and EXIT each end the program (the close
// button is the way every other test ends it).
TEST(PelorinShell, EnterEscapeAndExitEndTheProgramNobodyHolds) {
    const struct {
        const char* name;
        WPARAM command;
    } paths[] = {
        {"Enter", MAKEWPARAM(IDOK, BN_CLICKED)},
        {"Escape", MAKEWPARAM(IDCANCEL, BN_CLICKED)},
        {"EXIT", MAKEWPARAM(1009, BN_CLICKED)},
    };
    for (const auto& path : paths) {
        SCOPED_TRACE(path.name);
        UserStart start("", kNoCamera);
        ASSERT_EQ(start.AnswerStartUpMessage().size(), 1u);
        HWND dialog = start.Dialog();
        ASSERT_NE(dialog, nullptr);
        ASSERT_TRUE(WaitForVisibility(dialog, true, kWindowMs));
        PostMessageA(dialog, WM_COMMAND, path.command, 0);
        EXPECT_TRUE(WaitForProcessEnd(start.ProcessId(), kEndMs));
        const RunResult result = start.Finish();
        EXPECT_FALSE(result.timedOut);
        EXPECT_EQ(result.exitCode, 0u);
    }
}

// One reference to a client object, released at the end of its scope (or earlier).
class ClientObject {
  public:
    ClientObject() = default;
    ~ClientObject() { Release(); }
    ClientObject(const ClientObject&) = delete;
    ClientObject& operator=(const ClientObject&) = delete;

    IDispatch** Receive() { return &object_; }
    IDispatch* operator->() const { return object_; }
    explicit operator bool() const { return object_ != nullptr; }
    void Release() {
        if (object_ != nullptr)
            std::exchange(object_, nullptr)->Release();
    }

  private:
    IDispatch* object_ = nullptr;
};

// The test process as an automation client. The class entries come from one start by
// the user; the copies the system starts find the card through the registry.
class PelorinAutomation : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        UserStart start("", kNoCamera);
        start.AnswerStartUpMessage();
        start.Close();
    }
    void SetUp() override { ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr))); }
    void TearDown() override { CoUninitialize(); }

    // Creates an object, which starts a copy of its own; returns that copy's dialog.
    HWND Create(ClientObject& object) {
        CLSID classId{};
        EXPECT_EQ(CLSIDFromProgID(L"Pelorin.Application", &classId), S_OK);
        EXPECT_TRUE(IsEqualCLSID(classId, CLSID_Pelorin));
        std::vector<HWND> before = FindDialogs(kBrowserCaption, 0);
        {
            StillImageRegistrySettings card({{"Card", CardFolder()}});
            const HRESULT created =
                CoCreateInstance(classId, nullptr, CLSCTX_LOCAL_SERVER, IID_IDispatch,
                                 reinterpret_cast<void**>(object.Receive()));
            EXPECT_EQ(created, S_OK);
            if (FAILED(created))
                return nullptr;
        }
        for (HWND dialog : FindDialogs(kBrowserCaption, 0)) {
            if (std::find(before.begin(), before.end(), dialog) == before.end())
                return dialog;
        }
        ADD_FAILURE() << "no new copy shows the browser";
        return nullptr;
    }
};

// The object has a dispatch interface without members.
TEST_F(PelorinAutomation, TheObjectHasNoMembers) {
    ClientObject object;
    HWND dialog = Create(object);
    ASSERT_TRUE(object);
    const DWORD copy = ProcessOf(dialog);
    UINT count = 99;
    EXPECT_EQ(object->GetTypeInfoCount(&count), S_OK);
    EXPECT_EQ(count, 0u);
    wchar_t name[] = L"Visible";
    LPOLESTR names[] = {name};
    DISPID id = 0;
    EXPECT_EQ(object->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id),
              DISP_E_UNKNOWNNAME);
    DISPPARAMS none{};
    EXPECT_EQ(object->Invoke(1, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &none, nullptr,
                             nullptr, nullptr),
              DISP_E_MEMBERNOTFOUND);
    object.Release();
    EXPECT_TRUE(WaitForProcessEnd(copy, kEndMs));
}

// While the client holds the object, every closing path only hides the dialog; the
// client's release ends the copy.
TEST_F(PelorinAutomation, HeldDialogOnlyHidesUntilTheClientReleases) {
    ClientObject object;
    HWND dialog = Create(object);
    ASSERT_NE(dialog, nullptr);
    const DWORD copy = ProcessOf(dialog);
    ASSERT_TRUE(WaitForVisibility(dialog, true, kWindowMs));
    struct Path {
        const char* name;
        UINT message;
        WPARAM wParam;
    };
    const Path paths[] = {
        {"close button", WM_SYSCOMMAND, SC_CLOSE},
        {"Escape", WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED)},
        {"Enter", WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED)},
        {"EXIT", WM_COMMAND, MAKEWPARAM(1009, BN_CLICKED)},
    };
    for (const Path& path : paths) {
        SCOPED_TRACE(path.name);
        ShowWindow(dialog, SW_SHOWNORMAL);
        ASSERT_TRUE(WaitForVisibility(dialog, true, kWindowMs));
        // As a user can: a close button or key reaches an enabled window only.
        ASSERT_TRUE(WaitFor([&] { return IsWindowEnabled(dialog) != FALSE; }, kWindowMs));
        PostMessageA(dialog, path.message, path.wParam, 0);
        EXPECT_TRUE(WaitForVisibility(dialog, false, kWindowMs));
        EXPECT_FALSE(WaitForProcessEnd(copy, 300)) << "the copy ended";
        EXPECT_TRUE(IsWindow(dialog));
    }
    object.Release();
    EXPECT_TRUE(WaitForProcessEnd(copy, kEndMs));
}

// Each object is served by a copy of its own, which ends with that object.
TEST_F(PelorinAutomation, TwoObjectsAreServedByTwoCopies) {
    ClientObject first, second;
    HWND firstDialog = Create(first);
    HWND secondDialog = Create(second);
    ASSERT_NE(firstDialog, nullptr);
    ASSERT_NE(secondDialog, nullptr);
    const DWORD firstCopy = ProcessOf(firstDialog);
    const DWORD secondCopy = ProcessOf(secondDialog);
    EXPECT_NE(firstCopy, secondCopy);
    first.Release();
    EXPECT_TRUE(WaitForProcessEnd(firstCopy, kEndMs));
    EXPECT_FALSE(WaitForProcessEnd(secondCopy, 300)) << "the second copy ended with the first";
    second.Release();
    EXPECT_TRUE(WaitForProcessEnd(secondCopy, kEndMs));
}

}  // namespace
}  // namespace vx::test
