// The folder load (command 1005) through the real library: the JPEG files of the
// picker's current folder become the grid's pictures. Each case runs in a process of
// its own (the current folder lives as long as the library).
#include <gtest/gtest.h>

#include "browser/messages.h"
#include "tests/wine_support/browser_grid.h"
#include "tests/picker_wine/picker_host.h"
#include "tests/picker_wine_commands/commands_host.h"
#include "tests/wine_support/files.h"
#include "tests/wine_support/folder_browser.h"
#include "tests/wine_support/message_boxes.h"

namespace vx::test {
namespace {

constexpr char kNotSupported[] = "JPEG file format is not supported or contain errors!";
constexpr int kFolderLoad = 1005;

class PickerFolderLoad : public PickerTest {
  protected:
    void SetUp() override {
        PickerTest::SetUp();
        names_ = CardPictureNames(card_);
    }

    // Card picture `index` as a file of the sample folder.
    void Place(const SampleFolder& folder, int index, const std::string& file) {
        ASSERT_TRUE(
            CopyFileA((card_ + "\\" + names_[static_cast<std::size_t>(index)] + ".JPG").c_str(),
                      (folder / file).c_str(), FALSE));
    }

    void Load(const std::vector<BoxAnswer>& script) {
        ThreadBoxAnswerer user(script);
        Command(kFolderLoad);
        EXPECT_EQ(user.Deviations(), "");
    }

    // Every cell from the first shows the file's thumbnail and its name as label; an
    // empty path stands for a cell without a picture (no label either).
    void ExpectCells(const std::string& shotName, const std::vector<std::string>& paths,
                     const std::vector<std::string>& labels) {
        const Screenshot shot = Shot(shotName);
        for (std::size_t cell = 0; cell < paths.size(); ++cell) {
            SCOPED_TRACE(paths[cell]);
            const int c = static_cast<int>(cell);
            if (!paths[cell].empty()) {
                EXPECT_EQ(ThumbnailMismatches(shot, c, ExpectedFileThumbnail(paths[cell])), 0);
            }
            EXPECT_EQ(LabelMismatches(shot, c, labels[cell]), 0);
        }
    }

    std::vector<std::string> names_;
};

std::string Numbered(int k) {
    return std::string("P") + (k < 10 ? "0" : "") + std::to_string(k) + ".jpg";
}

TEST_F(PickerFolderLoad, FifteenFilesOneOfThemBroken) {
    SampleFolder sample;
    for (int k = 1; k <= 15; ++k) {
        if (k == 8)
            ASSERT_TRUE(WriteText(sample / Numbered(k), "not a picture at all"));
        else
            Place(sample, k, Numbered(k));
    }
    ASSERT_NE(Connect(), nullptr);
    ProgressTexts progress;
    Load({{kNotSupported, IDOK}});

    std::vector<std::string> expected;
    for (int k = 1; k <= 15; ++k)
        expected.push_back(std::to_string(k) + " of 15");
    EXPECT_EQ(progress.texts(), expected);

    // Fourteen pictures in name order, the broken one left out.
    std::vector<std::string> files;
    for (int k = 1; k <= 15; ++k) {
        if (k != 8)
            files.push_back(Numbered(k));
    }
    const auto cells = [&](int first, int count) {
        std::vector<std::string> paths, labels;
        for (int i = first; i < first + count; ++i) {
            paths.push_back(sample / files[static_cast<std::size_t>(i)]);
            labels.push_back(files[static_cast<std::size_t>(i)]);
        }
        return std::make_pair(paths, labels);
    };
    auto [paths, labels] = cells(0, 9);
    ExpectCells("folder_load_first_rows", paths, labels);
    EXPECT_FALSE(IsWindowEnabled(Item(1020)));
    EXPECT_TRUE(IsWindowEnabled(Item(1021)));
    // The last rows, a whole number of rows on: the last eight of the fourteen, and an
    // empty ninth cell where a fifteenth picture would be.
    Command(1023);
    std::tie(paths, labels) = cells(6, 8);
    paths.push_back("");
    labels.push_back("");
    ExpectCells("folder_load_last_rows", paths, labels);
    EXPECT_FALSE(IsWindowEnabled(Item(1021)));
}

TEST_F(PickerFolderLoad, NoJpegFilesLeaveTheCatalogueAlone) {
    SampleFolder sample;
    ASSERT_TRUE(WriteText(sample / "readme.txt", "no pictures here"));
    ASSERT_NE(Connect(), nullptr);
    ProgressTexts progress;
    Load({});
    EXPECT_EQ(progress.windowsShown(), 0);
    const Screenshot shot = Shot("folder_load_nothing");
    EXPECT_EQ(ThumbnailMismatches(shot, 0, ExpectedThumbnail(card_, names_[0])), 0)
        << "the camera's pictures stay";
    EXPECT_TRUE(IsWindowEnabled(Item(1021)));
}

TEST_F(PickerFolderLoad, DeletingFolderPicturesDeletesTheirFiles) {
    SampleFolder sample;
    for (int k = 1; k <= 4; ++k)
        Place(sample, k, Numbered(k));
    ASSERT_NE(Connect(), nullptr);
    Load({});
    Click(1);
    Click(2, MK_CONTROL);
    const std::size_t logBefore = StiLog().size();
    ThreadBoxAnswerer user({{FormatDeleteQuestion(2), IDYES}});
    Command(1002);
    EXPECT_EQ(user.Deviations(), "");
    EXPECT_EQ(FileNames(SampleFolder::kPath), (std::vector<std::string>{"P01.jpg", "P04.jpg"}));
    EXPECT_EQ(StiLog().size(), logBefore) << "the camera has nothing to do with it";
    EXPECT_EQ(CardPictureNames(card_), names_);
    ExpectCells("folder_load_deleted", {sample / "P01.jpg", sample / "P04.jpg"},
                {"P01.jpg", "P04.jpg"});
}

TEST_F(PickerFolderLoad, LoadAfterASaveListsTheFolderSavedInto) {
    ASSERT_NE(Connect(), nullptr);
    TempFolder target("saved_then_loaded");
    Click(3);
    Click(5, MK_CONTROL);
    {
        ThreadBoxAnswerer user({});
        ThreadFolderBrowserAnswerer browser(target.Path());
        Command(1007);
        EXPECT_EQ(user.Deviations(), "");
    }
    ProgressTexts progress;
    Load({});
    EXPECT_EQ(progress.texts(), (std::vector<std::string>{"1 of 2", "2 of 2"}));
    // Twelve characters are more than a label holds: the first nine and "...".
    ExpectCells("folder_load_after_save",
                {target / (names_[3] + ".jpg"), target / (names_[5] + ".jpg")},
                {names_[3] + "....", names_[5] + "...."});
    EXPECT_FALSE(IsWindowVisible(Item(1021))) << "two pictures need no paging";
}

// DELETE of two camera pictures; while its question is up the owner sends the folder
// load (1005), and the user answers Yes. The folder load is refused: the two pictures
// leave the card, and the file in the folder (one saved a moment ago, say) stays.
TEST_F(PickerFolderLoad, AFolderLoadWhileTheDeleteQuestionIsUpIsRefused) {
    SampleFolder folder;
    Place(folder, 5, "SAVED.jpg");
    ASSERT_NE(Connect(), nullptr);
    Click(0);
    Click(1, MK_CONTROL);
    HWND picker = window_;
    {
        WhenBoxOpens owner(
            [picker] { PostMessageA(picker, WM_COMMAND, MAKEWPARAM(kFolderLoad, BN_CLICKED), 0); });
        ThreadBoxAnswerer user({{"Do you want to delete 2 image(s)?", IDYES}});
        Command(1002);
        EXPECT_EQ(user.Deviations(), "");
    }
    EXPECT_NE(GetFileAttributesA((folder / "SAVED.jpg").c_str()), INVALID_FILE_ATTRIBUTES)
        << "the folder's file stays";
    std::vector<std::string> left(names_.begin() + 2, names_.end());
    EXPECT_EQ(CardPictureNames(card_), left) << "the two selected pictures went, nothing else";
    const Screenshot shot = Shot("delete_refuses_folder_load");
    EXPECT_EQ(ThumbnailMismatches(shot, 0, ExpectedThumbnail(card_, left[0])), 0)
        << "the grid shows the camera's pictures from the first";
}

}  // namespace
}  // namespace vx::test
