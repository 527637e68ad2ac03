// The browser window as its users see it: the library's picker through UI_CONNECT and,
// for everything the two deliverables share, the stand-alone program's dialog too: the
// template's controls, the grid's pixels, clicks with the control and shift keys,
// paging, the progress window, the start-up without a camera, the folder picker.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "browser/labels.h"
#include "tests/picker_wine/browser_under_test.h"
#include "tests/picker_wine/picker_host.h"
#include "tests/wine_support/bin_folder.h"
#include "tests/wine_support/browser_grid.h"
#include "tests/wine_support/files.h"
#include "tests/wine_support/folder_browser.h"
#include "tests/wine_support/message_boxes.h"
#include "tests/wine_support/window_text.h"
#include "winkit/window.h"

namespace vx::test {
namespace {

constexpr char kNoCamera[] =
    "Can not find digital camera!\nTIP:\n(1)Please restart your computer.\n"
    "(2)Check if digital camera is powered on already.\n"
    "(3)Check if the USB cable is connected properly.\n"
    "(4)Turn off camera. Reset and plug it again.";

const Rgb kLabelGreen{0, 225, 0};

// Pixels of a frame on the screen that differ from the frame bitmap, leaving out the
// rectangle where the cell's thumbnail is drawn over it, and, when given, looking only
// inside `onlyIn`.
int FrameMismatches(const Screenshot& shot, const Screenshot& frame, int cell, RECT thumbnail,
                    std::optional<RECT> onlyIn = std::nullopt) {
    const POINT at = FrameCorner(cell);
    int mismatches = 0;
    for (int y = 0; y < kFrameHeight; ++y) {
        for (int x = 0; x < kFrameWidth; ++x) {
            const POINT p{at.x + x, at.y + y};
            if (PtInRect(&thumbnail, p))
                continue;
            if (onlyIn && !PtInRect(&*onlyIn, p))
                continue;
            if (shot.At(p.x, p.y) != frame.At(x, y))
                ++mismatches;
        }
    }
    return mismatches;
}

// The thumbnail's rectangle in the cell, from the bitmap the picker makes.
RECT ThumbnailRect(int cell, const DibImage& thumbnail) {
    const POINT at = ThumbnailCorner(cell, thumbnail.width(), thumbnail.height());
    return RECT{at.x, at.y, at.x + thumbnail.width(), at.y + thumbnail.height()};
}

int LabelPixels(const Screenshot& shot, int cell) {
    const POINT p = LabelCorner(cell);
    const RECT label{p.x, p.y, p.x + 100, p.y + 16};
    return shot.Count(label, kLabelGreen);
}

class PickerWindow : public PickerTest {};
class BrowserWindow : public SharedBrowserTest {};

TEST_P(BrowserWindow, OpensOnTheCameraWithTheTemplatesControls) {
    ThreadBoxAnswerer user({});
    ASSERT_NE(Open(), nullptr);
    EXPECT_EQ(user.Deviations(), "");
    EXPECT_EQ(WindowText(window_), "VX2917  V2.08 -- KESTRA");
    EXPECT_TRUE(IsWindowVisible(window_));

    const RECT grid = winkit::WindowRectIn(Item(controls().gridArea), window_);
    EXPECT_EQ(grid.left, 14);
    EXPECT_EQ(grid.top, 14);
    EXPECT_EQ(grid.right - grid.left, 348);
    EXPECT_EQ(grid.bottom - grid.top, 402);
    EXPECT_FALSE(IsWindowVisible(Item(controls().gridArea)));

    // 30 pictures on the first row: both paging buttons shown, only NEXT enabled; the
    // tips are captions; the stand-alone program has no hand-off.
    const bool handsOff = GetParam() == Deliverable::Quellam;  // the program's ACQUIRE is off
    struct Expected {
        int id;
        bool visible;
        bool enabled;
    };
    for (const Expected& e :
         {Expected{commands().prev, true, false}, Expected{commands().next, true, true},
          Expected{controls().tipDsc, true, false}, Expected{controls().tipFile, true, false},
          Expected{commands().exit, true, true}, Expected{acquireButton(), true, handsOff},
          Expected{commands().del, true, true}, Expected{commands().fromDsc, true, true},
          Expected{commands().fromFile, true, true}, Expected{commands().usb, true, true},
          Expected{commands().select, true, true}}) {
        SCOPED_TRACE(e.id);
        ASSERT_NE(Item(e.id), nullptr);
        EXPECT_EQ(IsWindowVisible(Item(e.id)) != FALSE, e.visible);
        EXPECT_EQ(IsWindowEnabled(Item(e.id)) != FALSE, e.enabled);
    }
    // Buttons take the size of their "U" bitmap.
    RECT exitButton{};
    GetWindowRect(Item(commands().exit), &exitButton);
    EXPECT_EQ(exitButton.right - exitButton.left, 111);
    EXPECT_EQ(exitButton.bottom - exitButton.top, 29);
}

TEST_F(PickerWindow, OnlyTheLow16BitsOfTheShowValueCount) {
    EXPECT_EQ(Connect(0x10000), nullptr);
    int pickers = 0;
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND window, LPARAM count) CALLBACK {
            if (WindowText(window) == "VX2917  V2.08 -- KESTRA")
                ++*reinterpret_cast<int*>(count);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&pickers));
    EXPECT_EQ(pickers, 0) << "no picker window was made";
    EXPECT_TRUE(StiLog().empty()) << "the camera was opened without a window";
    EXPECT_EQ(Disconnect(), FALSE);
}

// The picker is owned by the window the data source names; while it exists, it owns
// the library's message boxes and progress windows.
TEST_F(PickerWindow, OwnedByTheGivenParentAndOwningItsBoxesAndProgress) {
    HWND parent = CreateWindowExA(0, "STATIC", "host", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                  nullptr, nullptr);
    ASSERT_NE(parent, nullptr);
    UseUsbCard(3);
    ProgressTexts progress;
    window_ = Quellam().connect((BinFolder() + "no_data_source.ds").c_str(), parent, 1);
    ASSERT_NE(window_, nullptr);
    EXPECT_EQ(GetWindow(window_, GW_OWNER), parent);
    ASSERT_FALSE(progress.owners().empty());
    for (HWND owner : progress.owners())
        EXPECT_EQ(owner, window_) << "the download's progress window";
    ThreadBoxAnswerer user({{"Select at least one image!", IDOK}});
    Command(1002);  // DELETE with nothing selected
    ASSERT_EQ(user.Seen().size(), 1u);
    EXPECT_EQ(user.Seen()[0].owner, window_);
    EXPECT_EQ(user.Seen()[0].icon, nullptr) << "a plain message";
    Disconnect();
    DestroyWindow(parent);
}

TEST_F(PickerWindow, ConnectingAgainRunsTheStartUpAgain) {
    ASSERT_NE(Connect(), nullptr);
    EXPECT_NE(Disconnect(), FALSE);
    EXPECT_FALSE(IsWindow(window_));
    EXPECT_EQ(Disconnect(), FALSE) << "a second disconnect has no window to destroy";
    ASSERT_NE(Connect(), nullptr);
    const std::vector<std::string> log = StiLog();
    EXPECT_EQ(CountStartingWith(log, "create "), 2) << "each window finds the camera afresh";
    EXPECT_EQ(CountStartingWith(log, "breach"), 0);
    EXPECT_TRUE(IsWindowEnabled(Item(1021)));
}

TEST_P(BrowserWindow, GridShowsFramesThumbnailsAndLabels) {
    ASSERT_NE(Open(), nullptr);
    const Screenshot shot = Shot(DeliverableName({GetParam(), 0}) + "_grid");
    const Screenshot frame = FrameBitmap(false);
    ASSERT_EQ(frame.Width(), kFrameWidth);
    const std::vector<std::string> names = CardPictureNames(card_);
    for (int cell = 0; cell < kGridCells; ++cell) {
        SCOPED_TRACE(names[static_cast<std::size_t>(cell)]);
        const DibImage thumbnail = ExpectedThumbnail(card_, names[static_cast<std::size_t>(cell)]);
        ASSERT_FALSE(thumbnail.empty());
        EXPECT_EQ(FrameMismatches(shot, frame, cell, ThumbnailRect(cell, thumbnail)), 0);
        EXPECT_EQ(ThumbnailMismatches(shot, cell, thumbnail), 0);
        EXPECT_GT(LabelPixels(shot, cell), 20);
    }
}

TEST_P(BrowserWindow, ClicksWithControlAndShiftMarkTheirFrames) {
    ASSERT_NE(Open(), nullptr);
    const Screenshot plain = FrameBitmap(false);
    const Screenshot selected = FrameBitmap(true);
    const std::string tag = DeliverableName({GetParam(), 0});
    const std::vector<std::string> names = CardPictureNames(card_);
    // A click repaints the frame areas of the cells (not the whole frames), at once.
    const auto marked = [&](const Screenshot& shot) {
        std::vector<int> cells;
        for (int cell = 0; cell < kGridCells; ++cell) {
            const DibImage t = ExpectedThumbnail(card_, names[static_cast<std::size_t>(cell)]);
            const RECT r = ThumbnailRect(cell, t);
            const RECT area = CellArea(cell);
            if (FrameMismatches(shot, selected, cell, r, area) == 0)
                cells.push_back(cell);
            else
                EXPECT_EQ(FrameMismatches(shot, plain, cell, r, area), 0) << "cell " << cell;
        }
        return cells;
    };
    Click(4);
    EXPECT_EQ(marked(Shot(tag + "_click_plain")), (std::vector<int>{4}));
    Click(0, MK_CONTROL);
    EXPECT_EQ(marked(Shot(tag + "_click_control")), (std::vector<int>{0, 4}));
    Click(8, MK_SHIFT);  // from the latest click not beyond it (4) to 8
    EXPECT_EQ(marked(Shot(tag + "_click_shift")), (std::vector<int>{4, 5, 6, 7, 8}));

    // A press on one picture released over another selects nothing.
    const POINT down = PictureCentre(0), up = PictureCentre(1);
    SendMessageA(window_, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(down.x, down.y));
    SendMessageA(window_, WM_LBUTTONUP, 0, MAKELPARAM(up.x, up.y));
    EXPECT_EQ(marked(Shot(tag + "_click_moved")), (std::vector<int>{4, 5, 6, 7, 8}));
}

TEST_P(BrowserWindow, PagingMovesTheGridByRows) {
    ASSERT_NE(Open(), nullptr);
    const std::vector<std::string> names = CardPictureNames(card_);
    const auto firstCellShows = [&](int index) {
        const DibImage t = ExpectedThumbnail(card_, names[static_cast<std::size_t>(index)]);
        return ThumbnailMismatches(Shot("picker_paging"), 0, t) == 0;
    };
    Command(commands().next);
    EXPECT_TRUE(firstCellShows(3));
    EXPECT_TRUE(IsWindowEnabled(Item(commands().prev)));
    Command(commands().prev);
    EXPECT_TRUE(firstCellShows(0));
    EXPECT_FALSE(IsWindowEnabled(Item(commands().prev)));
    if (commands().lastRows == 0)
        return;  // the stand-alone program has no first-rows and last-rows commands
    Command(commands().lastRows);  // 30 pictures end on position 22
    EXPECT_TRUE(firstCellShows(21));
    EXPECT_FALSE(IsWindowEnabled(Item(commands().next)));
    Command(commands().prev);
    EXPECT_TRUE(firstCellShows(18));
    Command(commands().firstRows);
    EXPECT_TRUE(firstCellShows(0));
    EXPECT_FALSE(IsWindowEnabled(Item(commands().prev)));
}

TEST_P(BrowserWindow, DownloadShowsItsProgressPictureByPicture) {
    UseUsbCard(12);
    ProgressTexts progress;
    ASSERT_NE(Open(), nullptr);
    std::vector<std::string> expected;
    for (int k = 1; k <= 12; ++k)
        expected.push_back(std::to_string(k) + " of 12");
    EXPECT_EQ(progress.texts(), expected);
    EXPECT_GE(progress.windowsShown(), 1);
    // The bar starts empty, runs over 1..12 in steps of 1, and steps once a picture.
    std::vector<std::string> bar{"position 0", "range 1..12", "step 1"};
    bar.insert(bar.end(), 12, "step it");
    EXPECT_EQ(progress.barMessages(), bar);
    EXPECT_TRUE(IsWindowEnabled(Item(commands().next)));
    EXPECT_FALSE(IsWindowEnabled(Item(commands().prev)));
}

// USB, FROMDSC, SELECT and DELETE through each deliverable's own command numbers (the
// program's 1001, 1002, 1008 and 1006): a camera plugged in after the start is found,
// its pictures listed, all selected and deleted from the card.
TEST_P(BrowserWindow, CameraFoundListedSelectedAndDeletedByTheCommands) {
    NoUsbCamera();
    {
        ThreadBoxAnswerer user({{kNoCamera, IDOK}});
        ASSERT_NE(Open(), nullptr);
        EXPECT_EQ(user.Deviations(), "");
    }
    UseUsbCard(4);
    Command(commands().usb);
    ProgressTexts progress;
    Command(commands().fromDsc);
    EXPECT_EQ(progress.texts(), (std::vector<std::string>{"1 of 4", "2 of 4", "3 of 4", "4 of 4"}));
    Command(commands().select);
    {
        ThreadBoxAnswerer user({{"Do you want to delete 4 image(s)?", IDYES}});
        Command(commands().del);
        EXPECT_EQ(user.Deviations(), "");
    }
    EXPECT_TRUE(CardPictureNames(card_).empty());
    const Screenshot shot = Shot(DeliverableName({GetParam(), 0}) + "_all_deleted");
    for (int cell = 0; cell < kGridCells; ++cell)
        EXPECT_EQ(LabelPixels(shot, cell), 0) << "cell " << cell << " is empty";
}

TEST_P(BrowserWindow, WithoutACameraOnlyTheStartUpMessageShows) {
    NoUsbCamera();  // and the serial ports lead nowhere
    ThreadBoxAnswerer user({{kNoCamera, IDOK}});
    ProgressTexts progress;
    ASSERT_NE(Open(), nullptr);
    EXPECT_EQ(user.Deviations(), "");
    EXPECT_TRUE(IsWindow(window_));
    EXPECT_EQ(progress.windowsShown(), 0) << "nothing was downloaded";
    // Every button stays usable: the user may plug the camera in and try again.
    EXPECT_TRUE(IsWindowEnabled(Item(commands().fromDsc)));
    EXPECT_TRUE(IsWindowEnabled(Item(commands().usb)));
    Shot(DeliverableName({GetParam(), 0}) + "_no_camera");
}

TEST_P(BrowserWindow, SaveConfirmsTheFolderPickerOrCancelsIt) {
    ASSERT_NE(Open(), nullptr);
    TempFolder target("target");
    Click(0);
    {
        ThreadFolderBrowserAnswerer browser(target.Path());
        Command(commands().fromFile);
        EXPECT_EQ(browser.answered(), 1);
        EXPECT_EQ(browser.owner(), nullptr) << "the picker opens the browser without an owner";
        EXPECT_EQ(browser.title(), "Current Selection");
        EXPECT_TRUE(browser.hasStatusLine()) << "opened with a status line";
        EXPECT_EQ(browser.firstStatusText(), "") << "no initial folder: an empty status line";
        EXPECT_EQ(browser.statusText(), FolderStatusText(target.Path()));
    }
    const std::string name = CardPictureNames(card_)[0];
    EXPECT_EQ(FirstDifference(ReadBytes(card_ + "\\" + name + ".JPG"),
                              ReadBytes(target / (name + ".jpg"))),
              "");
    EXPECT_EQ(FileNames(target.Path()), (std::vector<std::string>{name + ".jpg"}));

    Click(1);
    {
        ThreadFolderBrowserAnswerer browser("");
        Command(commands().fromFile);
        EXPECT_EQ(browser.answered(), 1);
    }
    EXPECT_EQ(FileNames(target.Path()).size(), 1u) << "a cancelled save writes nothing";
    const Screenshot shot = Shot(DeliverableName({GetParam(), 0}) + "_after_cancel");
    const DibImage t = ExpectedThumbnail(card_, CardPictureNames(card_)[1]);
    EXPECT_EQ(FrameMismatches(shot, FrameBitmap(false), 1, ThumbnailRect(1, t)), 0)
        << "the selection is cleared after a cancelled save";
}

INSTANTIATE_TEST_SUITE_P(BothDeliverables, BrowserWindow,
                         ::testing::Values(Deliverable::Quellam, Deliverable::Pelorin),
                         DeliverableName);

}  // namespace
}  // namespace vx::test
