// Saving the selected camera pictures into a folder through the real library: the
// files, the overwrite question and when it comes, what a failed download or an
// unwritable target does, and the state the grid is left in.
#include <gtest/gtest.h>

#include <algorithm>

#include "browser/messages.h"
#include "tests/wine_support/browser_grid.h"
#include "tests/picker_wine/picker_host.h"
#include "tests/picker_wine_commands/commands_host.h"
#include "tests/wine_support/files.h"
#include "tests/wine_support/folder_browser.h"
#include "tests/wine_support/message_boxes.h"

namespace vx::test {
namespace {

constexpr std::size_t kUsbBlock = 4096;

class PickerSave : public PickerTest {
  protected:
    void SetUp() override {
        PickerTest::SetUp();
        names_ = CardPictureNames(card_);
    }

    std::string Name(int index) const { return names_[static_cast<std::size_t>(index)]; }
    Bytes CardPicture(int index) const { return ReadBytes(card_ + "\\" + Name(index) + ".JPG"); }
    std::size_t Blocks(int index) const {
        return (CardPicture(index).size() + kUsbBlock - 1) / kUsbBlock;
    }

    // Saves what is selected into `folder`, answering the boxes as scripted.
    std::vector<BoxSeen> Save(const std::string& folder, const std::vector<BoxAnswer>& script) {
        ThreadBoxAnswerer user(script);
        ThreadFolderBrowserAnswerer browser(folder);
        Command(1007);
        EXPECT_EQ(browser.answered(), 1);
        EXPECT_EQ(user.Deviations(), "")
            << "the folder browser's status line: " << browser.statusText();
        return user.Seen();
    }

    // The card pictures from `first` on, as the grid's cells show them.
    std::vector<DibImage> Page(int first) const {
        std::vector<DibImage> cells;
        for (int i = first; i < first + kGridCells && i < static_cast<int>(names_.size()); ++i)
            cells.push_back(ExpectedThumbnail(card_, Name(i)));
        return cells;
    }

    // The grid on its first row with nothing selected, taking clicks.
    void ExpectFirstRowNothingSelected(const std::string& shotName) {
        const Screenshot shot = Shot(shotName);
        EXPECT_EQ(ThumbnailMismatches(shot, 0, ExpectedThumbnail(card_, Name(0))), 0)
            << "the grid is back on the first row";
        EXPECT_FALSE(IsWindowEnabled(Item(1020)));
        EXPECT_EQ(SelectedCells(shot, Page(0)), std::vector<int>{});
    }

    // Enabled again after the save, but for PREV, which the first row leaves disabled.
    void ExpectCommandControlsBack() {
        for (int id : kCommandControls)
            EXPECT_EQ(IsWindowEnabled(Item(id)) != FALSE, id != 1020) << id;
    }

    std::size_t FileBlockEscapes(std::size_t from) const {
        return static_cast<std::size_t>(CountStartingWith(StiLog(), "escape 0x1004 ", from));
    }

    std::vector<std::string> names_;
};

TEST_F(PickerSave, TwoPicturesIntoAFolderAreTheCardsBytes) {
    ASSERT_NE(Connect(), nullptr);
    TempFolder target("save_two_pictures");
    Click(2);
    Click(6, MK_CONTROL);
    Save(target.Path(), {});
    for (int index : {2, 6}) {
        SCOPED_TRACE(Name(index));
        EXPECT_EQ(FirstDifference(CardPicture(index), ReadBytes(target / (Name(index) + ".jpg"))),
                  "");
    }
    EXPECT_EQ(FileNames(target.Path()),
              (std::vector<std::string>{Name(2) + ".jpg", Name(6) + ".jpg"}))
        << "nothing but the two pictures, no temporary file left";
    ExpectCommandControlsBack();
    ExpectFirstRowNothingSelected("save_two");
}

TEST_F(PickerSave, ExistingFilesAreAskedAboutAfterTheirDownload) {
    ASSERT_NE(Connect(), nullptr);
    TempFolder target("save_overwrite");
    // On the second row of pictures: the save ends on the first.
    Command(1021);
    Click(0);              // picture 3
    Click(4, MK_CONTROL);  // picture 7
    const std::string kept = target / (Name(3) + ".jpg");
    const std::string replaced = target / (Name(7) + ".jpg");
    const Bytes old = {'o', 'l', 'd'};
    ASSERT_TRUE(WriteBytes(kept, old));
    ASSERT_TRUE(WriteBytes(replaced, old));

    const std::size_t logBefore = StiLog().size();
    BoxMoments downloaded([&] { return FileBlockEscapes(logBefore); });
    const std::vector<BoxSeen> seen =
        Save(target.Path(),
             {{FormatOverwriteQuestion(kept), IDNO}, {FormatOverwriteQuestion(replaced), IDYES}});
    ASSERT_EQ(seen.size(), 2u);
    for (const BoxSeen& box : seen) {
        EXPECT_EQ(box.buttons, (std::vector<int>{IDYES, IDNO}));
        EXPECT_EQ(box.defaultButton, IDNO);
    }
    // Each picture is downloaded whole before its question, the second after the first's.
    EXPECT_EQ(downloaded.values(), (std::vector<std::size_t>{Blocks(3), Blocks(3) + Blocks(7)}));

    EXPECT_EQ(ReadBytes(kept), old) << "answered No: untouched";
    EXPECT_EQ(FirstDifference(CardPicture(7), ReadBytes(replaced)), "");
    EXPECT_EQ(FileNames(target.Path()).size(), 2u);
    ExpectFirstRowNothingSelected("save_overwrite");
}

TEST_F(PickerSave, CancelledFolderPickerWritesNothing) {
    ASSERT_NE(Connect(), nullptr);
    const std::size_t logBefore = StiLog().size();
    Command(1021);
    Click(1);
    Click(2, MK_CONTROL);
    Save("", {});
    EXPECT_EQ(FileBlockEscapes(logBefore), 0u) << "nothing was downloaded";
    ExpectFirstRowNothingSelected("save_cancelled");
}

TEST_F(PickerSave, FailedDownloadIsLeftOutAndNamedAtTheEnd) {
    ASSERT_NE(Connect(), nullptr);
    // The camera opened again, now failing the next three block reads: every attempt
    // at the first block of the first picture.
    SetUsbFaults("blockFails=3");
    Command(1011);
    TempFolder target("save_failed");
    Click(0);
    Click(1, MK_CONTROL);
    Save(target.Path(), {{FormatNotSaved(Name(0) + "\n"), IDOK}});
    EXPECT_EQ(FileNames(target.Path()), (std::vector<std::string>{Name(1) + ".jpg"}));
    EXPECT_EQ(FirstDifference(CardPicture(1), ReadBytes(target / (Name(1) + ".jpg"))), "");
    ExpectFirstRowNothingSelected("save_failed_download");
}

// A target that cannot be written: the message names it, the save stops there, nothing
// half-written stays behind, and the window is usable again.
TEST_F(PickerSave, UnwritableTargetStopsTheSave) {
    ASSERT_NE(Connect(), nullptr);
    const Bytes old = {'o', 'l', 'd'};
    struct Case {
        const char* what;
        // Prepares the folder; returns the files the folder must hold afterwards.
        std::function<std::vector<std::string>(const std::string& folder)> prepare;
        bool asksToOverwrite;
    };
    std::unique_ptr<HeldFile> held;
    std::unique_ptr<AtFirstProgressText> remover;
    const std::string first = Name(0) + ".jpg";
    const Case cases[] = {
        {"held open by another program",
         [&](const std::string& folder) {
             EXPECT_TRUE(WriteBytes(folder + "\\" + first, old));
             held = std::make_unique<HeldFile>(folder + "\\" + first);
             EXPECT_TRUE(held->held());
             return std::vector<std::string>{first};
         },
         true},
        {"the folder gone after it was chosen",
         [&](const std::string& folder) {
             remover = std::make_unique<AtFirstProgressText>(
                 [folder] { RemoveDirectoryA(folder.c_str()); });
             return std::vector<std::string>{};
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder target("save_unwritable");
        const std::vector<std::string> remaining = c.prepare(target.Path());
        const std::string path = target / first;
        Click(0);
        Click(1, MK_CONTROL);
        std::vector<BoxAnswer> script;
        if (c.asksToOverwrite)
            script.push_back({FormatOverwriteQuestion(path), IDYES});
        script.push_back({FormatCannotWrite(path), IDOK});
        Save(target.Path(), script);
        held.reset();
        remover.reset();

        EXPECT_EQ(FileNames(target.Path()), remaining)
            << "no partial or temporary file, and the second picture was not saved";
        if (c.asksToOverwrite && !remaining.empty()) {
            EXPECT_EQ(ReadBytes(path), old);
        }
        ExpectCommandControlsBack();
        ExpectFirstRowNothingSelected("save_unwritable");
        Click(3);
        EXPECT_EQ(SelectedCells(Shot("save_unwritable_click"), Page(0)), std::vector<int>{3})
            << "the grid takes clicks again";
        Click(3);  // and off again
    }
}

// "Browse for Folder" has no owner, so the picker could still be clicked while it is
// open: DELETE arrives then (posted, with a Yes ready for its question). The save's
// buttons are off already and the delete is refused: no question, every picture stays
// on the card, and the save writes both.
TEST_F(PickerSave, ADeleteWhileTheFolderBrowserIsOpenIsRefused) {
    ASSERT_NE(Connect(), nullptr);
    TempFolder target("save_refuses_delete");
    Click(2);
    Click(6, MK_CONTROL);
    static HWND picker = nullptr;
    static bool posted = false;
    static std::vector<int> enabledWhileOpen;
    picker = window_;
    posted = false;
    enabledWhileOpen.clear();
    const UINT_PTR timer = SetTimer(nullptr, 0, 30, [](HWND, UINT, UINT_PTR, DWORD) CALLBACK {
        if (posted)
            return;
        EnumThreadWindows(
            GetCurrentThreadId(),
            [](HWND window, LPARAM) CALLBACK {
                if (!IsFolderBrowser(window))
                    return TRUE;
                for (int id : kCommandControls) {
                    if (IsWindowEnabled(GetDlgItem(picker, id)))
                        enabledWhileOpen.push_back(id);
                }
                // What the user sees of the picker meanwhile: its buttons off.
                CaptureClient(picker).WritePng(ScreenshotPath("save_browser_open.png"));
                PostMessageA(picker, WM_COMMAND, MAKEWPARAM(1002, BN_CLICKED), 0);  // DELETE
                posted = true;
                return FALSE;
            },
            0);
    });
    ThreadBoxAnswerer user({{"Do you want to delete 2 image(s)?", IDYES}});  // should it come
    {
        ThreadFolderBrowserAnswerer browser(target.Path());
        Command(1007);
        EXPECT_EQ(browser.answered(), 1);
    }
    KillTimer(nullptr, timer);
    ASSERT_TRUE(posted) << "the folder browser opened";
    EXPECT_EQ(enabledWhileOpen, std::vector<int>{}) << "the command controls were off";
    EXPECT_EQ(user.Seen(), std::vector<BoxSeen>{}) << "the delete was refused: no question";
    EXPECT_EQ(CardPictureNames(card_), names_) << "every picture stays on the card";
    for (int index : {2, 6}) {
        SCOPED_TRACE(Name(index));
        EXPECT_EQ(FirstDifference(CardPicture(index), ReadBytes(target / (Name(index) + ".jpg"))),
                  "");
    }
    EXPECT_EQ(FileNames(target.Path()),
              (std::vector<std::string>{Name(2) + ".jpg", Name(6) + ".jpg"}));
    ExpectCommandControlsBack();
    ExpectFirstRowNothingSelected("save_refused_delete");
}

// A folder where a picture's file would go is no place to write: that picture is named
// at the end, the others are saved.
TEST_F(PickerSave, AFolderInThePlaceOfAFileIsNamedAndTheOthersAreSaved) {
    ASSERT_NE(Connect(), nullptr);
    TempFolder target("save_folder_in_place");
    const std::string first = target / (Name(0) + ".jpg");
    ASSERT_TRUE(CreateDirectoryA(first.c_str(), nullptr));
    Click(0);
    Click(1, MK_CONTROL);
    Save(target.Path(), {{FormatNotSaved("", Name(0) + "\n"), IDOK}});
    EXPECT_EQ(FileNames(target.Path()), (std::vector<std::string>{Name(1) + ".jpg"}));
    EXPECT_EQ(GetFileAttributesA(first.c_str()) & FILE_ATTRIBUTE_DIRECTORY,
              DWORD{FILE_ATTRIBUTE_DIRECTORY});
    EXPECT_EQ(FirstDifference(CardPicture(1), ReadBytes(target / (Name(1) + ".jpg"))), "");
    ExpectFirstRowNothingSelected("save_folder_in_place");
}

// A card whose directory lists a picture under a name that climbs out of any folder
// ("\..\..\" after the first letter): the picture is saved under a safe name inside the
// chosen folder, and nothing appears beside or above it.
TEST_F(PickerSave, AHostileNameOnTheCardStaysInsideTheChosenFolder) {
    struct Names {
        explicit Names(const std::string& value) {
            SetEnvironmentVariableA("VX_STI_NAMES", value.c_str());
        }
        ~Names() { SetEnvironmentVariableA("VX_STI_NAMES", nullptr); }
    } names(Name(0).substr(1) + "=%5C..%5C..%5C");
    ASSERT_NE(Connect(), nullptr);
    TempFolder root("save_hostile_name");
    const std::string trip = root / "Trip";
    ASSERT_TRUE(CreateDirectoryA(trip.c_str(), nullptr));
    Click(0);  // the picture listed as S\..\..\, first on the card
    Save(trip, {});
    EXPECT_EQ(FileNames(root.Path()), std::vector<std::string>{})
        << "no file beside the chosen folder";
    EXPECT_EQ(FileNames(trip), std::vector<std::string>{"S%5C..%5C..%5C.jpg"});
    EXPECT_EQ(FirstDifference(CardPicture(0), ReadBytes(trip + "\\S%5C..%5C..%5C.jpg")), "")
        << "the camera was asked for the picture by its own name bytes";
    ExpectCommandControlsBack();
}

// Replacing a file keeps its attributes, and nothing of the temporary file stays.
TEST_F(PickerSave, AReplacedFileKeepsItsAttributes) {
    ASSERT_NE(Connect(), nullptr);
    TempFolder target("save_attributes");
    const std::string path = target / (Name(0) + ".jpg");
    ASSERT_TRUE(WriteBytes(path, {'o', 'l', 'd'}));
    ASSERT_TRUE(SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM));
    Click(0);
    Save(target.Path(), {{FormatOverwriteQuestion(path), IDYES}});
    EXPECT_EQ(FirstDifference(CardPicture(0), ReadBytes(path)), "");
    const DWORD attributes = GetFileAttributesA(path.c_str());
    EXPECT_EQ(attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM),
              DWORD{FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM});
    EXPECT_EQ(FileNames(target.Path()), std::vector<std::string>{Name(0) + ".jpg"});
    SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
}

// A folder so deep that a name made by appending to the picture's path would not fit,
// while the picture's own path does: the temporary name the platform makes fits too.
TEST_F(PickerSave, AFolderNearThePathLimitStillTakesThePicture) {
    ASSERT_NE(Connect(), nullptr);
    TempFolder root("save_deep");
    // A folder of 242 characters: the picture's path has 255, within the limit of 259;
    // the picture's path with ".part" and a process id appended would not be.
    const std::size_t kFolderLength = MAX_PATH - 1 - 4 - (1 + Name(0).size() + 4);
    std::string deep = root.Path();
    while (deep.size() < kFolderLength) {
        std::size_t room = kFolderLength - deep.size() - 1;  // after the backslash
        if (room > 60)
            room = std::min<std::size_t>(50, room - 2);  // never leave a room of 1
        deep += '\\';
        deep.append(room, 'd');
        ASSERT_TRUE(CreateDirectoryA(deep.c_str(), nullptr)) << deep;
    }
    ASSERT_EQ(deep.size(), kFolderLength);
    const std::string path = deep + "\\" + Name(0) + ".jpg";
    Click(0);
    Save(deep, {});
    EXPECT_EQ(FirstDifference(CardPicture(0), ReadBytes(path)), "");
    EXPECT_EQ(FileNames(deep), std::vector<std::string>{Name(0) + ".jpg"});
}

// The root of drive C: is a folder text of three characters that already ends in a
// backslash: the files go straight behind it.
TEST_F(PickerSave, IntoADriveRootAddsNoSecondBackslash) {
    const std::string root = "C:\\";
    const std::vector<std::string> saved = {Name(4) + ".jpg", Name(5) + ".jpg"};
    struct Remove {
        const std::vector<std::string>& files;
        ~Remove() {
            for (const std::string& file : files)
                DeleteFileA(("C:\\" + file).c_str());
        }
    } remove{saved};
    for (const std::string& file : saved)
        DeleteFileA((root + file).c_str());
    std::vector<std::string> before = FileNames("C:");

    ASSERT_NE(Connect(), nullptr);
    Click(4);
    Click(5, MK_CONTROL);
    const Bytes old = {'o', 'l', 'd'};
    ASSERT_TRUE(WriteBytes(root + saved[1], old));
    Save(root, {{FormatOverwriteQuestion(root + saved[1]), IDYES}});
    for (int index : {4, 5}) {
        SCOPED_TRACE(Name(index));
        EXPECT_EQ(FirstDifference(CardPicture(index), ReadBytes(root + Name(index) + ".jpg")), "");
    }
    before.insert(before.end(), saved.begin(), saved.end());
    std::sort(before.begin(), before.end());
    EXPECT_EQ(FileNames("C:"), before) << "the two pictures and nothing else";
}

}  // namespace
}  // namespace vx::test
