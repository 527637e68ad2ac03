// The test support's own faults: runs that end too early or never, output or
// environment lost on the way to the program, boxes answered wrongly or not at all,
// folders left behind, pixels read from the wrong place. The program is also its own
// child: started with "--child MODE ..." it plays the program under test.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "tests/wine_support/bin_folder.h"
#include "tests/wine_support/files.h"
#include "tests/wine_support/message_boxes.h"
#include "tests/wine_support/program_run.h"
#include "tests/wine_support/screenshot.h"
#include "tests/wine_support/temp_folder.h"

namespace vx::test {
namespace {

// The caption every child box uses, so AnswerBox can find the child's boxes by it.
const char kBoxCaption[] = "Support child";

// The test program itself, started again in child mode by the tests.
std::string Self() {
    return BinPath("wine_support_tests.exe");
}

// Starts this program again as `--child MODE ARGUMENT` without waiting for it.
void StartChild(const std::string& mode, const std::string& argument) {
    std::string line = Self();
    // The mode and argument follow --child, and the argument is quoted so a path with spaces stays
    // one word for main.
    line = "\"" + line + "\" --child " + mode + " \"" + argument + "\"";
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    // The handles are closed at once because nothing waits on this process; when the caller runs
    // in a RunningProgram's job, the new process joins that job by default.
    if (CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                       &process)) {
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
}

// Each mode plays one behaviour the support code must handle, and main returns its value as the
// child's exit code.
int RunAsChild(const std::string& mode, const std::string& argument) {
    if (mode == "print") {
        char value[64] = "(unset)";
        GetEnvironmentVariableA(argument.c_str(), value, sizeof value);
        // The first line ends in an explicit \r\n and the second in a plain \n; the test expects
        // the lines "first" and "NAME=value" either way.
        std::printf("first\r\n%s=%s\n", argument.c_str(), value);
        std::fprintf(stderr, "on stderr\n");
        return 7;
    }
    if (mode == "sleep") {
        // Never returns; the process runs until something ends it.
        Sleep(INFINITE);
    }
    if (mode == "late-write") {  // a grandchild that ends after its parent
        // The pause lets its parent end first, so the file is written only if the run waits for
        // the whole job.
        Sleep(400);
        WriteText(argument, "written");
        return 0;
    }
    if (mode == "spawn-late-write") {
        // Returns at once, leaving the late-write grandchild running in the same job.
        StartChild("late-write", argument);
        return 0;
    }
    if (mode == "spawn-sleeper") {  // leaves a grandchild behind that never ends
        // The grandchild writes its process id to the file, so the test can check afterwards that
        // the time limit ended it.
        StartChild("sleep-with-id", argument);
        Sleep(INFINITE);
    }
    if (mode == "sleep-with-id") {
        WriteText(argument, std::to_string(GetCurrentProcessId()));
        Sleep(INFINITE);
    }
    if (mode == "box") {
        // Returns the id of the pressed button, which the AnswerBox test reads back as the exit
        // code; MB_DEFBUTTON2 makes No the default.
        return MessageBoxA(nullptr, argument.c_str(), kBoxCaption, MB_YESNOCANCEL | MB_DEFBUTTON2);
    }
    if (mode == "two-boxes") {  // the second box only after the first was answered Yes
        // Any answer but Yes ends the child with 1 before the second box appears.
        if (MessageBoxA(nullptr, "first", kBoxCaption, MB_YESNO) != IDYES)
            return 1;
        return MessageBoxA(nullptr, argument.c_str(), kBoxCaption, MB_OKCANCEL);
    }
    // An unknown mode exits with 100, which no test expects.
    return 100;
}

// The prefix serves both builds as a 64-bit system does: a program of the i686 build
// runs as a 32-bit process on a 64-bit system (with that process's registry view and
// system folders, where the shipped programs live), one of the x86_64 build as a
// 64-bit process. A prefix without its 32-bit half would not start the first at all;
// a 32-bit-only one would run it as on a 32-bit system.
TEST(WinePrefix, RunsThisBuildInAProcessOfItsBitnessOnA64BitSystem) {
    BOOL wow64 = FALSE;
    ASSERT_TRUE(IsWow64Process(GetCurrentProcess(), &wow64));
    // A 32-bit build must run under WOW64, and a 64-bit one must not.
    EXPECT_EQ(wow64 != FALSE, sizeof(void*) == 4);
    SYSTEM_INFO native{};
    GetNativeSystemInfo(&native);
    // Whatever this process's bitness, the native system must report x64.
    EXPECT_EQ(native.wProcessorArchitecture, PROCESSOR_ARCHITECTURE_AMD64);
}

TEST(RunProgram, PassesEnvironmentAndCollectsExitCodeAndOutput) {
    // Set in this process, so the child inherits it through the environment block unless a case
    // overrides it.
    SetEnvironmentVariableA("VX_SUPPORT_PROBE", "from the test");
    struct Case {
        Environment environment;
        const char* expected;
    };
    // The cases are inherited as is, replaced, replaced through a lower-case name (found anyway
    // because the child's lookup ignores case), and set to empty.
    const Case cases[] = {
        {{}, "VX_SUPPORT_PROBE=from the test"},
        {{{"VX_SUPPORT_PROBE", "added"}}, "VX_SUPPORT_PROBE=added"},
        {{{"vx_support_probe", "other case"}}, "VX_SUPPORT_PROBE=other case"},
        {{{"VX_SUPPORT_PROBE", ""}}, "VX_SUPPORT_PROBE="},
    };
    for (const Case& c : cases) {
        RunOptions options;
        options.environment = c.environment;
        options.captureOutput = true;
        // Output is captured because the test checks both streams.
        const RunResult result = RunProgram(Self(), "--child print VX_SUPPORT_PROBE", options);
        EXPECT_TRUE(result.started);
        EXPECT_FALSE(result.timedOut);
        EXPECT_EQ(result.exitCode, 7u);
        // The output must split into exactly two lines, with no carriage returns left in them.
        EXPECT_EQ(result.OutLines(), (std::vector<std::string>{"first", c.expected}));
        EXPECT_EQ(result.err, "on stderr\n");
    }
    // Removes the variable again, so later tests start without it.
    SetEnvironmentVariableA("VX_SUPPORT_PROBE", nullptr);
}

TEST(RunProgram, EndsOnlyWhenEverythingItStartedHasEnded) {
    TempFolder folder("support");
    const std::string marker = folder / "late.txt";
    // The child exits at once, and only its grandchild writes the marker, about 400 ms later.
    const RunResult result = RunProgram(Self(), "--child spawn-late-write \"" + marker + "\"");
    EXPECT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, 0u);
    // Had Finish returned when the first process ended, the file would still be missing here.
    EXPECT_EQ(ReadText(marker), "written") << "the run ended before the grandchild";
}

TEST(RunProgram, TimeLimitEndsTheProgramAndWhatItStarted) {
    TempFolder folder("support");
    const std::string idFile = folder / "grandchild.txt";
    RunOptions options;
    // Long enough for the grandchild to start and write its id, and far below the default of
    // 60000.
    options.timeLimitMs = 1500;
    const RunResult result =
        RunProgram(Self(), "--child spawn-sleeper \"" + idFile + "\"", options);
    EXPECT_TRUE(result.started);
    EXPECT_TRUE(result.timedOut);
    EXPECT_EQ(result.exitCode, kTimedOut);

    // strtoul gives 0 for an empty or unreadable file, which the next assertion treats as a
    // grandchild that never started.
    const DWORD grandchild = std::strtoul(ReadText(idFile).c_str(), nullptr, 10);
    ASSERT_NE(grandchild, 0u) << "the grandchild never started";
    // If the id no longer names a running process, OpenProcess fails and the check below is
    // skipped.
    const HANDLE process = OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, grandchild);
    if (process != nullptr) {
        // Allows up to 5 s for the job's end to reach the grandchild; a survivor is ended here so
        // it does not outlive the test.
        if (WaitForSingleObject(process, 5000) != WAIT_OBJECT_0) {
            ADD_FAILURE() << "the grandchild still runs";
            TerminateProcess(process, 1);
        }
        CloseHandle(process);
    }
}

TEST(RunProgram, AProgramThatCannotStartIsReportedSo) {
    // CreateProcessA fails on a missing file, so Started is false and the exit code stays
    // kNotStarted.
    const RunResult result = RunProgram(BinPath("no_such_program.exe"), "");
    EXPECT_FALSE(result.started);
    EXPECT_EQ(result.exitCode, kNotStarted);
}

// Boxes of the test's own thread, answered from inside their modal loop.
TEST(ThreadBoxAnswerer, ReadsAndPressesAsScripted) {
    struct Case {
        UINT style;
        int press;
        std::vector<int> buttons;
        int defaultButton;
    };
    // Each case gives the box style, the button to press, the buttons expected in the report (in
    // ascending id order: IDOK 1, IDCANCEL 2, IDYES 6, IDNO 7) and the default the style picks.
    const Case cases[] = {
        {MB_OK, IDOK, {IDOK}, IDOK},
        {MB_YESNO | MB_DEFBUTTON2, IDNO, {IDYES, IDNO}, IDNO},
        {MB_YESNO | MB_DEFBUTTON2, IDYES, {IDYES, IDNO}, IDNO},
        {MB_YESNOCANCEL | MB_DEFBUTTON3, IDNO, {IDCANCEL, IDYES, IDNO}, IDCANCEL},
        {MB_OKCANCEL, IDCANCEL, {IDOK, IDCANCEL}, IDOK},
    };
    for (const Case& c : cases) {
        // Scripted by box text; the answerer presses the scripted button while MessageBoxA blocks
        // this thread.
        ThreadBoxAnswerer answerer({{"Delete it?", c.press}});
        EXPECT_EQ(MessageBoxA(nullptr, "Delete it?", "Own thread", c.style), c.press);
        EXPECT_EQ(answerer.Deviations(), "");
        const BoxSeen expected{"Own thread", "Delete it?", c.buttons, c.defaultButton, c.press};
        EXPECT_EQ(answerer.Seen(), std::vector<BoxSeen>{expected});
    }
}

TEST(ThreadBoxAnswerer, KeepsTheOrderAndReportsWhatWasNotScripted) {
    // Three boxes are scripted but only two appear, the second with other text, and both
    // shortfalls must show in Deviations.
    ThreadBoxAnswerer answerer({{"first", IDYES}, {"second", IDOK}, {"third", IDOK}});
    EXPECT_EQ(MessageBoxA(nullptr, "first", "A", MB_YESNO), IDYES);
    // Although its text does not match, this box is closed with OK and is counted as box 2 in the
    // report.
    EXPECT_EQ(MessageBoxA(nullptr, "not second", "B", MB_OK), IDOK);
    ASSERT_EQ(answerer.Seen().size(), 2u);
    EXPECT_EQ(answerer.Seen()[0].text, "first");
    EXPECT_EQ(answerer.Seen()[1].text, "not second");
    EXPECT_EQ(answerer.Deviations(),
              "box 2 showed \"not second\", not \"second\"\n"
              "box 3 (\"third\") never appeared\n");

    // With an empty script any box is a deviation, and this one is expected to close with No.
    ThreadBoxAnswerer empty({});
    EXPECT_EQ(MessageBoxA(nullptr, "surprise", "C", MB_YESNO), IDNO) << "closed with No";
    EXPECT_EQ(empty.Deviations(), "box 1 not scripted: \"surprise\"\n");
}

TEST(ThreadBoxAnswerer, AnswersOnlyBoxesOfTheGivenOwner) {
    // Plain STATIC windows, never shown, that serve only as box owners.
    const auto makeWindow = [](const char* title) {
        return CreateWindowExA(0, "STATIC", title, WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr,
                               nullptr, nullptr, nullptr);
    };
    const HWND owner = makeWindow("owner");
    const HWND stranger = makeWindow("stranger");
    ASSERT_NE(owner, nullptr);
    ASSERT_NE(stranger, nullptr);
    // The second argument limits answering to the boxes owned by owner.
    ThreadBoxAnswerer answerer({{"owned", IDOK}}, owner);

    // The stranger's box is left alone; a helper thread presses OK on it after a pause
    // long enough for many of the answerer's ticks.
    std::optional<BoxSeen> helped;
    // The helper looks for the stranger's box by caption, with 0 in place of a process id, and
    // must find it still open after 300 ms, showing the answerer left it alone.
    std::thread helper([&] {
        Sleep(300);
        helped = AnswerBox({"Stranger", 0}, IDOK, 10000);
    });
    EXPECT_EQ(MessageBoxA(stranger, "not owned", "Stranger", MB_OKCANCEL), IDOK);
    helper.join();
    EXPECT_TRUE(helped.has_value());
    // Nothing was recorded for the stranger's box.
    EXPECT_TRUE(answerer.Seen().empty());

    // The text "owned" matches the script, so the answerer presses OK.
    EXPECT_EQ(MessageBoxA(owner, "owned", "Owned", MB_OKCANCEL), IDOK);
    EXPECT_EQ(answerer.Deviations(), "");
    DestroyWindow(stranger);
    DestroyWindow(owner);
}

TEST(AnswerBox, AnswersABoxOfAnotherProcessFoundByCaption) {
    // Driven while it runs, because its box blocks the child until it is answered.
    RunningProgram child(Self(), "--child box \"Keep the files?\"");
    ASSERT_TRUE(child.Started());
    // Waits no longer than the child's time limit allows.
    const std::optional<BoxSeen> box = AnswerBox({kBoxCaption, 0}, IDNO, child.RemainingMs());
    ASSERT_TRUE(box.has_value());
    // The child's style MB_YESNOCANCEL | MB_DEFBUTTON2 makes No the default, and No is also what
    // was pressed.
    EXPECT_EQ(*box, (BoxSeen{kBoxCaption, "Keep the files?", {IDCANCEL, IDYES, IDNO}, IDNO, IDNO}));
    // The child returns MessageBoxA's result, so its exit code is IDNO.
    EXPECT_EQ(child.Finish().exitCode, static_cast<DWORD>(IDNO));

    // The child has ended, so a 100 ms search finds no box with that caption.
    EXPECT_FALSE(AnswerBox({kBoxCaption, 0}, IDYES, 100).has_value()) << "no box is left";
}

TEST(AnswerBox, AnswersSeveralBoxesInTurn) {
    RunningProgram child(Self(), "--child two-boxes \"then this\"");
    ASSERT_TRUE(child.Started());
    // Matches by process id as well as caption; the second box appears only after the first has
    // been answered Yes.
    const std::vector<BoxSeen> boxes =
        AnswerBoxes({kBoxCaption, child.ProcessId()}, {{"first", IDYES}, {"then this", IDCANCEL}},
                    child.RemainingMs());
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, "first");
    EXPECT_EQ(boxes[0].pressed, IDYES);
    EXPECT_EQ(boxes[1].text, "then this");
    EXPECT_EQ(boxes[1].pressed, IDCANCEL);
    // The second box was answered Cancel, and the child returns that.
    EXPECT_EQ(child.Finish().exitCode, static_cast<DWORD>(IDCANCEL));
}

TEST(TempFolder, IsFreshAndGoesWithEverythingInIt) {
    std::string kept;
    {
        // Two folders with the same tag still differ through the counter.
        TempFolder a("support");
        TempFolder b("support");
        EXPECT_NE(a.Path(), b.Path());
        EXPECT_TRUE(FileNames(a.Path()).empty());
        ASSERT_TRUE(CreateDirectoryA((a / "sub").c_str(), nullptr));
        ASSERT_TRUE(WriteText(a / "sub\\locked.txt", "x"));
        // A read-only file in a subfolder is the hard case for removal.
        SetFileAttributesA((a / "sub\\locked.txt").c_str(), FILE_ATTRIBUTE_READONLY);
        ASSERT_TRUE(WriteBytes(a / "data.bin", {1, 2, 3}));
        EXPECT_EQ(ReadBytes(a / "data.bin"), (Bytes{1, 2, 3}));
        kept = a.Path();
    }
    // The folder went with the object, read-only file and subfolder included.
    EXPECT_FALSE(FileExists(kept));
}

TEST(Files, FirstDifferenceSaysWhere) {
    struct Case {
        Bytes expected, actual;
        const char* difference;
    };
    // The cases are empty, equal, one changed byte at index 1, and sizes that differ either way.
    const Case cases[] = {
        {{}, {}, ""},
        {{1, 2, 3}, {1, 2, 3}, ""},
        {{1, 2, 3}, {1, 0x20, 3}, "byte 1: 0x02 and 0x20"},
        {{1, 2}, {1, 2, 3}, "sizes 2 and 3, equal up to there"},
        {{1, 2, 3}, {}, "sizes 3 and 0, equal up to there"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FirstDifference(c.expected, c.actual), c.difference);
}

// A window painted in known colours: left half red, right half blue, a green pixel at
// client (5, 3). Without a window manager the client area is offset from the window
// origin, which the capture must account for.
LRESULT CALLBACK PaintKnownColours(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != WM_PAINT)
        return DefWindowProcA(window, message, wParam, lParam);
    PAINTSTRUCT paint;
    const HDC dc = BeginPaint(window, &paint);
    RECT client;
    GetClientRect(window, &client);
    RECT left = client, right = client;
    // Splits at the middle of the client width; the right half starts where the left ends, since
    // RECT right is exclusive.
    left.right = right.left = client.right / 2;
    const HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    const HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
    FillRect(dc, &left, red);
    FillRect(dc, &right, blue);
    // (5, 3) lies in the red half, so red counts one pixel fewer than the area of that half.
    SetPixel(dc, 5, 3, RGB(0, 225, 0));
    DeleteObject(red);
    DeleteObject(blue);
    EndPaint(window, &paint);
    return 0;
}

TEST(Screenshot, CapturesTheClientAreaPixelExact) {
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = PaintKnownColours;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = "VxSupportColours";
    RegisterClassA(&windowClass);
    const HWND window =
        CreateWindowExA(0, "VxSupportColours", "colours", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 50,
                        160, 120, nullptr, nullptr, windowClass.hInstance, nullptr);
    ASSERT_NE(window, nullptr);
    // Paints at once; the loop then dispatches whatever else is queued before the screen is read.
    UpdateWindow(window);
    for (MSG message; PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE);)
        DispatchMessageA(&message);

    RECT client;
    GetClientRect(window, &client);
    const Screenshot shot = CaptureClient(window);
    ASSERT_EQ(shot.Width(), client.right);
    ASSERT_EQ(shot.Height(), client.bottom);
    // Integer half of the width, the same split the painting uses.
    const int half = shot.Width() / 2;
    const Rgb red{255, 0, 0}, blue{0, 0, 255}, green{0, 225, 0};
    EXPECT_EQ(shot.At(0, 0), red);
    EXPECT_EQ(shot.At(5, 3), green);
    EXPECT_EQ(shot.At(half - 1, shot.Height() - 1), red);
    EXPECT_EQ(shot.At(half, 0), blue);
    EXPECT_EQ(shot.At(shot.Width() - 1, shot.Height() - 1), blue);
    EXPECT_EQ(shot.At(shot.Width(), 0), std::nullopt);
    EXPECT_EQ(shot.At(-1, 0), std::nullopt);
    // Red fills half × height pixels minus the green one: a 150 by 90 client gives half 75 and 75
    // × 90 − 1 = 6749.
    EXPECT_EQ(shot.Count({0, 0, half, shot.Height()}, red), half * shot.Height() - 1);
    // A rectangle reaching past every edge is clipped, so blue counts the whole right half.
    EXPECT_EQ(shot.Count({-5, -5, 1000, 1000}, blue), (shot.Width() - half) * shot.Height());

    // The BMP holds the same pixels bottom-up, rows padded to four bytes.
    const std::string bmp = ScreenshotPath("support_colours.bmp");
    ASSERT_TRUE(shot.WriteBmp(bmp));
    ASSERT_TRUE(shot.WritePng(ScreenshotPath("support_colours.png")));
    const Bytes file = ReadBytes(bmp);
    // The same stride WriteBmp uses, so the file is the 54 header bytes plus one padded row per
    // picture row.
    const std::size_t stride = (3 * static_cast<std::size_t>(shot.Width()) + 3) & ~std::size_t{3};
    ASSERT_EQ(file.size(), 54 + stride * static_cast<std::size_t>(shot.Height()));
    // Rows are stored bottom-up, so picture row 3 sits at stored row height − 1 − 3.
    const std::size_t row3 = 54 + stride * static_cast<std::size_t>(shot.Height() - 1 - 3);
    // Pixel x = 5 starts at byte 15 of its row, three bytes per pixel, stored blue, green, red;
    // green (0, 225, 0) reads the same in both orders.
    EXPECT_EQ((Bytes(file.begin() + row3 + 15, file.begin() + row3 + 18)), (Bytes{0, 225, 0}));
    DestroyWindow(window);
}

}  // namespace
}  // namespace vx::test

int main(int argc, char** argv) {
    // Child mode is chosen before gtest sees the arguments, and a missing argument becomes an
    // empty string.
    if (argc >= 3 && std::strcmp(argv[1], "--child") == 0)
        return vx::test::RunAsChild(argv[2], argc >= 4 ? argv[3] : "");
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
