// The hand-off through the real library's exports, with this test program as the data
// source: ACQUIRE and EXIT reach its DS_Entry; it pulls the pictures with
// UI_GETIMAGEINFO, UI_GETIMAGE and UI_ToNextSelectedImage as a data source does,
// against the USB camera stand-in (whose log shows every escape) or a folder load.
//
// Not here: UI_ToFirstImage with a saved row beyond 255 needs a card of more than 258
// pictures; the browser's native tests cover the 8-bit wrap of that move.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "tests/picker_wine/picker_host.h"
#include "tests/picker_wine_handoff/expected_picture.h"
#include "tests/picker_wine_handoff/own_data_source.h"
#include "tests/wine_support/bin_folder.h"
#include "tests/wine_support/files.h"
#include "tests/wine_support/folder_browser.h"
#include "tests/wine_support/message_boxes.h"

namespace vx::test {
namespace {

constexpr char kCaption[] = "Quellam";
constexpr char kTooMany[] =
    "Warning Message for Photo Delux \n Selected pictures number <= 30 !! \n If continue ?";
constexpr char kSelectFirst[] = "Select at least one image!";
constexpr char kNoDataSource[] = "Could not find TWAIN DS file";

// What ACQUIRE disables, in the picker's order.
constexpr std::array<int, 10> kCommandControls = {1004, 1011, 1006, 1007, 1020,
                                                  1021, 1002, 1001, 1014, 1000};

class HandOff : public PickerTest {
  protected:
    void TearDown() override {
        source_.OnNotification(nullptr);
        PickerTest::TearDown();
    }

    HWND ConnectAsDataSource(const std::string& path = OwnPath()) {
        window_ = Quellam().connect(path.c_str(), nullptr, 1);
        Pump();
        return window_;
    }

    std::vector<bool> ControlsEnabled() const {
        std::vector<bool> enabled;
        for (int id : kCommandControls)
            enabled.push_back(IsWindowEnabled(Item(id)) != FALSE);
        return enabled;
    }

    // Two card pictures copied into `folder`, the folder made the current one by saving
    // a third picture into it, and loaded: the catalogue holds its three files, whose
    // names come back sorted (the order the load lists them in here).
    std::vector<std::string> LoadFolderOfThree(const TempFolder& folder) {
        CopyFileA(CardFile(1).c_str(), (folder / "A.jpg").c_str(), FALSE);
        CopyFileA(CardFile(2).c_str(), (folder / "B.jpg").c_str(), FALSE);
        Click(0);
        {
            ThreadFolderBrowserAnswerer browser(folder.Path());
            Command(1007);
            EXPECT_EQ(browser.answered(), 1);
        }
        Command(1005);
        return FileNames(folder.Path());
    }

    // Selects the pictures in these cells of the page shown (control clicks).
    void Select(std::initializer_list<int> cells) {
        for (int cell : cells)
            Click(cell, MK_CONTROL);
    }

    int Escapes() const { return CountStartingWith(StiLog(), "escape "); }

    std::string CardFile(int index) const {
        return card_ + "\\" + CardPictureNames(card_)[static_cast<std::size_t>(index)] + ".JPG";
    }

    // One picture as a data source takes it: header, bitmap, step. The block is freed.
    struct Taken {
        bool header = false;
        BITMAPINFOHEADER info{};
        Bytes block;
    };
    Taken Take() {
        Taken t;
        const BITMAPINFOHEADER* info = nullptr;
        {
            Calling c("UI_GETIMAGEINFO");
            info = Quellam().getImageInfo();
        }
        if (info != nullptr) {
            t.header = true;
            t.info = *info;
        }
        HGLOBAL block = nullptr;
        {
            Calling c("UI_GETIMAGE");
            block = Quellam().getImage();
        }
        t.block = BlockBytes(block);
        if (block != nullptr)
            GlobalFree(block);
        Calling c("UI_ToNextSelectedImage");
        Quellam().toNextSelectedImage();
        return t;
    }

    OwnDataSource source_;
};

BITMAPINFOHEADER HeaderOf(const Bytes& packed) {
    BITMAPINFOHEADER h{};
    if (packed.size() >= sizeof h)
        std::memcpy(&h, packed.data(), sizeof h);
    return h;
}

bool SameHeader(const BITMAPINFOHEADER& a, const BITMAPINFOHEADER& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// How many pictures are selected and how the user answers decide whether the data
// source hears of them, and whether the picker hands the buttons over to it.
struct AcquireCase {
    const char* name;
    int cardPictures;
    bool selectAll;
    std::vector<BoxAnswer> boxes;
    bool readySent;
};
void PrintTo(const AcquireCase& c, std::ostream* out) {
    *out << c.name;
}

class Acquire : public HandOff, public testing::WithParamInterface<AcquireCase> {};

TEST_P(Acquire, WarnsAndTellsTheDataSourceAsTheSelectionWants) {
    const AcquireCase c = GetParam();
    if (c.cardPictures > 30) {
        // More pictures under the card maker's names: S/T + "VXA" + four digits.
        for (int k = 31; k <= c.cardPictures; ++k) {
            const std::string key = "VXA00" + std::to_string(k);
            for (const char* kind : {"S", "T"})
                CopyFileA((card_ + "\\" + kind + "VXA0001.JPG").c_str(),
                          (card_ + "\\" + kind + key + ".JPG").c_str(), FALSE);
        }
    }
    ASSERT_NE(ConnectAsDataSource(), nullptr);
    if (c.selectAll)
        Command(1014);
    const std::vector<bool> before = ControlsEnabled();
    ThreadBoxAnswerer user(c.boxes);
    Command(1001);
    EXPECT_EQ(user.Deviations(), "");
    for (const BoxSeen& box : user.Seen()) {
        EXPECT_EQ(box.caption, kCaption);
        if (box.text == kTooMany) {
            EXPECT_EQ(box.buttons, (std::vector<int>{IDYES, IDNO}));
            EXPECT_EQ(box.defaultButton, IDNO);
            EXPECT_EQ(box.icon, LoadIconA(nullptr, IDI_EXCLAMATION)) << "the warning's icon";
        } else {
            EXPECT_EQ(box.buttons, (std::vector<int>{IDOK}));
            EXPECT_EQ(box.icon, nullptr);
        }
    }
    if (c.readySent) {
        EXPECT_EQ(source_.calls(),
                  (std::vector<Notification>{Ready(static_cast<std::uintptr_t>(c.cardPictures))}));
        EXPECT_EQ(ControlsEnabled(), std::vector<bool>(kCommandControls.size(), false));
    } else {
        EXPECT_TRUE(source_.calls().empty());
        EXPECT_EQ(ControlsEnabled(), before) << "nothing is disabled";
    }
    if (!c.readySent && !c.selectAll) {
        // The grid still takes clicks: a picture selected now goes to the data source.
        Click(0);
        ThreadBoxAnswerer quiet({});
        Command(1001);
        EXPECT_EQ(source_.calls(), (std::vector<Notification>{Ready(1)}));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Selections, Acquire,
    testing::Values(AcquireCase{"ThirtyGoWithoutAWarning", 30, true, {}, true},
                    AcquireCase{"ThirtyOneAnsweredYes", 31, true, {{kTooMany, IDYES}}, true},
                    AcquireCase{"ThirtyOneAnsweredNo", 31, true, {{kTooMany, IDNO}}, false},
                    AcquireCase{"NothingSelected", 30, false, {{kSelectFirst, IDOK}}, false}),
    [](const auto& info) { return std::string(info.param.name); });

// ACQUIRE with nothing selected still marks a fetch as pending: the next
// UI_GETIMAGEINFO fetches the cursor picture.
TEST_F(HandOff, AcquireWithNothingSelectedLeavesAFetchPending) {
    UseUsbCard(3);
    ASSERT_NE(ConnectAsDataSource(), nullptr);
    const BITMAPINFOHEADER* listed = Quellam().getImageInfo();
    ASSERT_NE(listed, nullptr);
    const int escapes = Escapes();
    EXPECT_EQ(Quellam().getImageInfo(), listed) << "nothing pending: the same header";
    EXPECT_EQ(Escapes(), escapes) << "nothing pending: nothing fetched";
    {
        ThreadBoxAnswerer user({{kSelectFirst, IDOK}});
        Command(1001);
    }
    EXPECT_EQ(Quellam().getImageInfo(), listed);
    EXPECT_GT(Escapes(), escapes) << "the pending fetch ran";
    EXPECT_EQ(Quellam().getImage(), nullptr) << "no transfer was announced";
}

TEST_F(HandOff, ExitAsksTheDataSourceToCloseAndLeavesTheWindow) {
    ASSERT_NE(ConnectAsDataSource(), nullptr);
    Command(1000);
    EXPECT_EQ(source_.calls(), (std::vector<Notification>{Close()}));
    EXPECT_TRUE(IsWindow(window_));
    EXPECT_TRUE(IsWindowVisible(window_));
    EXPECT_TRUE(IsWindowEnabled(Item(1001)));
}

// A path that leads to no DS_Entry: the user is told, and gets the buttons and the grid
// back as they were (the page shown, the paging buttons as it wants them), since
// nobody else could ever close the picker.
struct UnreachableCase {
    const char* name;
    const char* file;  // in the binary folder
};
void PrintTo(const UnreachableCase& c, std::ostream* out) {
    *out << c.name;
}

class UnreachableSource : public HandOff, public testing::WithParamInterface<UnreachableCase> {};

TEST_P(UnreachableSource, AcquireSaysSoAndGivesTheControlsBack) {
    ASSERT_NE(ConnectAsDataSource(BinPath(GetParam().file)), nullptr);
    const std::vector<bool> before = ControlsEnabled();
    Click(4);
    {
        ThreadBoxAnswerer user({{kNoDataSource, IDOK}});
        Command(1001);
        EXPECT_EQ(user.Deviations(), "");
    }
    EXPECT_EQ(ControlsEnabled(), before);

    // The data source reconnects with its real path and no window (show value 0): the
    // path is replaced, the window stays, and the grid takes the next click on the
    // cell the user sees.
    EXPECT_EQ(Quellam().connect(OwnPath().c_str(), nullptr, 0), nullptr);
    EXPECT_TRUE(IsWindow(window_));
    Click(1, MK_CONTROL);
    Command(1001);
    EXPECT_EQ(source_.calls(), (std::vector<Notification>{Ready(2)}));
    for (int index : {1, 4}) {
        SCOPED_TRACE(index);
        EXPECT_EQ(FirstDifference(ExpectedPicture(CardFile(index)), Take().block), "");
    }
}

INSTANTIATE_TEST_SUITE_P(Paths, UnreachableSource,
                         testing::Values(UnreachableCase{"NoSuchFile", "no_data_source.ds"},
                                         UnreachableCase{"NoEntryPoint", "Quellam.dll"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The path is kept whole (here well beyond 80 characters, through "." steps that lead
// back to this program), and a connection while the window exists returns that window.
TEST_F(HandOff, LongPathIsKeptWholeAndASecondConnectFindsTheWindow) {
    std::string path = BinFolder();
    for (int i = 0; i < 80; ++i)
        path += ".\\";
    const std::string own = OwnPath();
    path += own.substr(own.find_last_of('\\') + 1);
    ASSERT_GT(path.size(), 200u);
    ASSERT_NE(ConnectAsDataSource("no_data_source.ds"), nullptr);
    EXPECT_EQ(Quellam().connect(path.c_str(), nullptr, 1), window_);
    Click(4);
    ThreadBoxAnswerer user({});
    Command(1001);
    EXPECT_EQ(user.Deviations(), "");
    EXPECT_EQ(source_.calls(), (std::vector<Notification>{Ready(1)}));
}

// The road of a data source over USB: each picture is fetched once (the escapes all
// come with UI_GETIMAGEINFO), handed out as the decoder's own bitmap, and the close
// request comes during the last UI_GETIMAGE.
TEST_F(HandOff, CameraPicturesArriveAsDecodedAndTheLastOneClosesThePicker) {
    ASSERT_NE(ConnectAsDataSource(), nullptr);
    Select({1, 4, 8});
    Command(1001);
    ASSERT_EQ(source_.calls(), (std::vector<Notification>{Ready(3)}));
    for (int k = 0; k < 3; ++k) {
        const int index = std::array{1, 4, 8}[static_cast<std::size_t>(k)];
        SCOPED_TRACE("picture " + std::to_string(index));
        const Bytes expected = ExpectedPicture(CardFile(index));
        ASSERT_FALSE(expected.empty());
        const int escapesBefore = Escapes();
        const BITMAPINFOHEADER* info = Quellam().getImageInfo();
        ASSERT_NE(info, nullptr);
        const int escapesForInfo = Escapes() - escapesBefore;
        EXPECT_GT(escapesForInfo, 0) << "the picture is fetched for its header";
        EXPECT_TRUE(SameHeader(*info, HeaderOf(expected)));
        HGLOBAL block = nullptr;
        {
            Calling c("UI_GETIMAGE " + std::to_string(k + 1));
            block = Quellam().getImage();
        }
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(GlobalFlags(block) & GMEM_LOCKCOUNT, 0u) << "handed out unlocked";
        // Movable: the handle is not the address of the bytes, and leads back to them.
        void* bytes = GlobalLock(block);
        EXPECT_NE(bytes, static_cast<void*>(block)) << "a movable block";
        EXPECT_EQ(GlobalHandle(bytes), block);
        GlobalUnlock(block);
        EXPECT_EQ(GlobalSize(block), expected.size()) << "the bitmap and nothing more";
        EXPECT_EQ(FirstDifference(expected, BlockBytes(block)), "");
        GlobalFree(block);
        EXPECT_EQ(Escapes() - escapesBefore, escapesForInfo) << "fetched once";
        EXPECT_EQ(Quellam().toNextSelectedImage(), k < 2 ? TRUE : FALSE);
    }
    EXPECT_EQ(source_.calls(), (std::vector<Notification>{Ready(3), Close("UI_GETIMAGE 3")}));
    EXPECT_TRUE(IsWindow(window_)) << "the data source closes the picker, not the picker";
    EXPECT_EQ(Quellam().toFirstImage(), TRUE);
    EXPECT_NE(Disconnect(), FALSE);
    EXPECT_FALSE(IsWindow(window_));
}

// UI_GETIMAGE without UI_GETIMAGEINFO before it fetches the picture itself: a hand-off
// never uses the bytes of another picture.
TEST_F(HandOff, ImageWithoutInfoFetchesItsOwnPicture) {
    ASSERT_NE(ConnectAsDataSource(), nullptr);
    Select({2, 3});
    Command(1001);
    Take();  // picture 2, fetched through its header
    const int escapes = Escapes();
    HGLOBAL block = Quellam().getImage();  // picture 3, no header asked for
    EXPECT_GT(Escapes(), escapes) << "picture 3 was fetched";
    EXPECT_EQ(FirstDifference(ExpectedPicture(CardFile(3)), BlockBytes(block)), "");
    GlobalFree(block);
}

// Two UI_GETIMAGE calls on one picture: the same picture decoded twice into two
// separate blocks, and both count, so the close request follows the second.
TEST_F(HandOff, SecondImageOfOnePictureIsANewBlockAndCounts) {
    ASSERT_NE(ConnectAsDataSource(), nullptr);
    Select({0, 1});
    Command(1001);
    ASSERT_NE(Quellam().getImageInfo(), nullptr);
    const int escapes = Escapes();
    HGLOBAL first = Quellam().getImage();
    HGLOBAL second = nullptr;
    {
        Calling c("second UI_GETIMAGE");
        second = Quellam().getImage();
    }
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    const Bytes expected = ExpectedPicture(CardFile(0));
    EXPECT_EQ(FirstDifference(expected, BlockBytes(first)), "");
    EXPECT_EQ(FirstDifference(expected, BlockBytes(second)), "");
    GlobalFree(first);
    GlobalFree(second);
    EXPECT_EQ(Escapes(), escapes) << "decoded again from the bytes already fetched";
    EXPECT_EQ(source_.calls(), (std::vector<Notification>{Ready(2), Close("second UI_GETIMAGE")}));
}

// Stepping past the last selected picture: 0, the cursor stays (the header pointer is
// that of the same entry), and the next header request fetches the picture again.
TEST_F(HandOff, StepAfterTheLastSelectedStaysAndFetchesAgain) {
    ASSERT_NE(ConnectAsDataSource(), nullptr);
    Select({5});
    Command(1001);
    const BITMAPINFOHEADER* info = Quellam().getImageInfo();
    ASSERT_NE(info, nullptr);
    const int escapes = Escapes();
    EXPECT_EQ(Quellam().toNextSelectedImage(), FALSE);
    EXPECT_EQ(Escapes(), escapes);
    EXPECT_EQ(Quellam().getImageInfo(), info);
    EXPECT_GT(Escapes(), escapes) << "the fetch was pending again";
}

// UI_ToFirstImage puts the cursor, from which the grid is drawn, back on the row shown
// at ACQUIRE, not on the first selected picture: the header address (that of the
// cursor entry) is the one of the row's first picture again.
TEST_F(HandOff, FirstImagePutsTheCursorBackOnTheRowShownAtAcquire) {
    ASSERT_NE(ConnectAsDataSource(), nullptr);
    Command(1021);
    Command(1021);  // NEXT twice: pictures 6 to 14
    const BITMAPINFOHEADER* rowStart = Quellam().getImageInfo();
    ASSERT_NE(rowStart, nullptr);
    Select({1, 7});  // pictures 7 and 13
    Command(1001);
    const BITMAPINFOHEADER* first = Quellam().getImageInfo();
    EXPECT_NE(first, rowStart);
    Take();
    Take();
    ASSERT_EQ(source_.calls(), (std::vector<Notification>{Ready(2), Close("UI_GETIMAGE")}));
    EXPECT_EQ(Quellam().toFirstImage(), TRUE);
    EXPECT_EQ(Quellam().getImageInfo(), rowStart);
}

// A transfer abandoned after two pictures of three (the data source disconnects)
// leaves nothing behind for the next one: its two pictures both arrive (a count left
// at two would refuse the first at once).
TEST_F(HandOff, AbandonedTransferLeavesTheNextOneWhole) {
    ASSERT_NE(ConnectAsDataSource(), nullptr);
    Select({0, 1, 2});
    Command(1001);
    EXPECT_FALSE(Take().block.empty());
    EXPECT_FALSE(Take().block.empty());
    EXPECT_NE(Disconnect(), FALSE);

    ASSERT_NE(ConnectAsDataSource(), nullptr);
    source_.Clear();
    Select({3, 4});
    Command(1001);
    for (int index : {3, 4}) {
        SCOPED_TRACE(index);
        EXPECT_EQ(FirstDifference(ExpectedPicture(CardFile(index)), Take().block), "");
    }
    EXPECT_EQ(source_.calls(), (std::vector<Notification>{Ready(2), Close("UI_GETIMAGE")}));
}

// Pictures loaded from a folder: the header is the one from the load (no camera
// escape), the bitmap is decoded from the file, and the last one closes nothing.
TEST_F(HandOff, FolderPicturesAreDecodedFromTheirFiles) {
    UseUsbCard(3);
    ASSERT_NE(ConnectAsDataSource(), nullptr);
    TempFolder folder("handoff_folder");
    const std::vector<std::string> files = LoadFolderOfThree(folder);
    ASSERT_EQ(files.size(), 3u);
    Command(1014);
    const int escapes = Escapes();
    Command(1001);
    ASSERT_EQ(source_.calls(), (std::vector<Notification>{Ready(3)}));
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        const Bytes expected = ExpectedPicture(folder / file);
        ASSERT_FALSE(expected.empty());
        const Taken t = Take();
        ASSERT_TRUE(t.header);
        EXPECT_EQ(t.info.biWidth, HeaderOf(expected).biWidth);
        EXPECT_EQ(t.info.biHeight, HeaderOf(expected).biHeight);
        EXPECT_EQ(FirstDifference(expected, t.block), "");
    }
    EXPECT_EQ(Escapes(), escapes) << "nothing came from the camera";
    EXPECT_EQ(source_.calls(), (std::vector<Notification>{Ready(3)})) << "no automatic close";
}

// A folder picture whose file is gone, or no longer decodes, is refused (0) without
// stopping the transfer: a file that cannot be read says so; the next picture still
// arrives.
TEST_F(HandOff, FolderPictureGoneOrBrokenSinceTheLoadIsRefused) {
    UseUsbCard(3);
    ASSERT_NE(ConnectAsDataSource(), nullptr);
    TempFolder folder("handoff_folder_broken");
    const std::vector<std::string> files = LoadFolderOfThree(folder);
    ASSERT_EQ(files.size(), 3u);  // A.jpg, B.jpg and the picture saved
    Command(1014);
    ASSERT_TRUE(DeleteFileA((folder / "A.jpg").c_str()));
    ASSERT_TRUE(WriteText(folder / "B.jpg", "not a picture"));
    Command(1001);
    ASSERT_EQ(source_.calls(), (std::vector<Notification>{Ready(3)}));
    ThreadBoxAnswerer user({{"JPEG File format error!", IDOK}});
    EXPECT_TRUE(Take().block.empty()) << "A.jpg is gone";
    EXPECT_TRUE(Take().block.empty()) << "B.jpg does not decode";
    EXPECT_EQ(FirstDifference(ExpectedPicture(folder / files[2]), Take().block), "");
    EXPECT_EQ(user.Deviations(), "");
    EXPECT_EQ(source_.calls(), (std::vector<Notification>{Ready(3)})) << "no automatic close";
}

// The data source answers from inside the notifications: it pulls the whole transfer
// from inside READY, and disconnects from inside CLOSE, which comes during the last
// UI_GETIMAGE. That call still returns its block; the window is gone afterwards.
TEST_F(HandOff, DataSourceMayPullAndDisconnectFromInsideTheNotifications) {
    ASSERT_NE(ConnectAsDataSource(), nullptr);
    std::vector<Bytes> blocks;
    BOOL disconnected = FALSE;
    source_.OnNotification([&](const Notification& n) {
        if (n.message == kPickerReady) {
            for (std::uintptr_t k = 0; k < n.data; ++k)
                blocks.push_back(Take().block);
        } else if (n.message == kPickerClose) {
            disconnected = Quellam().disconnect();
        }
    });
    Select({6, 7});
    Command(1001);
    EXPECT_NE(disconnected, FALSE);
    EXPECT_FALSE(IsWindow(window_));
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_EQ(FirstDifference(ExpectedPicture(CardFile(6)), blocks[0]), "");
    EXPECT_EQ(FirstDifference(ExpectedPicture(CardFile(7)), blocks[1]), "");
    EXPECT_EQ(source_.calls(), (std::vector<Notification>{Ready(2), Close("UI_GETIMAGE")}));
    // The library works on: a new window on the same dialog.
    source_.OnNotification(nullptr);
    EXPECT_NE(ConnectAsDataSource(), nullptr);
}

// A data source that disconnects at once from inside either notification: the command
// that sent it ends on a window that is gone, and the library opens a new one later.
TEST_F(HandOff, DataSourceMayDisconnectFromInsideEitherNotification) {
    const struct {
        const char* name;
        int command;
        Notification expected;
    } cases[] = {{"EXIT", 1000, Close()}, {"ACQUIRE", 1001, Ready(1)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        source_.OnNotification(nullptr);
        source_.Clear();
        ASSERT_NE(ConnectAsDataSource(), nullptr);
        Click(3);
        BOOL disconnected = FALSE;
        source_.OnNotification([&](const Notification&) { disconnected = Quellam().disconnect(); });
        Command(c.command);
        EXPECT_NE(disconnected, FALSE);
        EXPECT_FALSE(IsWindow(window_));
        EXPECT_EQ(source_.calls(), (std::vector<Notification>{c.expected}));
    }
}

}  // namespace
}  // namespace vx::test
