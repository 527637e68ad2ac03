// Deleting camera pictures over USB through the real library, and the commands that
// need a selection when there is none.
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

// Card names are read at setup, before any test command changes the card.
class PickerDelete : public PickerTest {
  protected:
    void SetUp() override {
        PickerTest::SetUp();
        names_ = CardPictureNames(card_);
    }

    // The page shrinks when fewer than kGridCells names remain from `first`.
    std::vector<DibImage> Thumbnails(const std::vector<std::string>& names, int first) const {
        std::vector<DibImage> cells;
        for (int i = first; i < first + kGridCells && i < static_cast<int>(names.size()); ++i)
            cells.push_back(ExpectedThumbnail(card_, names[static_cast<std::size_t>(i)]));
        return cells;
    }

    // Only log lines from index `from` on are counted, so escapes written before a snapshot are
    // left out.
    std::size_t DeleteEscapes(std::size_t from) const {
        return static_cast<std::size_t>(CountStartingWith(StiLog(), "escape 0x1010 ", from));
    }

    std::vector<std::string> names_;
};

TEST_F(PickerDelete, ThreeSelectedPicturesGoInCatalogueOrder) {
    ASSERT_NE(Connect(), nullptr);
    Command(1021);         // the second row on top: pictures 3 to 11
    Click(7);              // picture 10
    Click(1, MK_CONTROL);  // picture 4
    Click(4, MK_CONTROL);  // picture 7
    // Earlier log lines from connecting and paging must not count as deletions.
    const std::size_t logBefore = StiLog().size();
    // The watch starts before the command so every removal is reported.
    RemovedFiles removed(card_);
    ThreadBoxAnswerer user({{"Do you want to delete 3 image(s)?", IDYES}});
    Command(1002);
    EXPECT_EQ(user.Deviations(), "");
    ASSERT_EQ(user.Seen().size(), 1u);
    EXPECT_EQ(user.Seen()[0].buttons, (std::vector<int>{IDYES, IDNO}));
    EXPECT_EQ(user.Seen()[0].defaultButton, IDNO);

    EXPECT_EQ(DeleteEscapes(logBefore), 3u);
    std::vector<std::string> pictures;
    // Each picture has two files removed, hence six; names of 12 characters starting with 'S' are
    // cut to their first eight to compare with names_.
    for (const std::string& file : removed.Stop(6)) {  // picture and thumbnail files
        if (file.size() == 12 && file[0] == 'S')
            pictures.push_back(file.substr(0, 8));
    }
    // The clicks went 10, 4, 7, yet the removals must come in index order 4, 7, 10.
    EXPECT_EQ(pictures, (std::vector<std::string>{names_[4], names_[7], names_[10]}))
        << "deleted in catalogue order, not in the order of the clicks";
    std::vector<std::string> left = names_;
    // Erasing the highest index first keeps the lower ones valid: erasing 4 first would move
    // picture 10 to index 9.
    for (int gone : {10, 7, 4})
        left.erase(left.begin() + gone);
    EXPECT_EQ(CardPictureNames(card_), left);

    // The entries left the grid, which shows the first row again.
    const Screenshot shot = Shot("delete_three");
    // After the deletion the first page is built from the remaining names, not from the original
    // ones.
    const std::vector<DibImage> page = Thumbnails(left, 0);
    for (int cell = 0; cell < kGridCells; ++cell)
        EXPECT_EQ(ThumbnailMismatches(shot, cell, page[static_cast<std::size_t>(cell)]), 0)
            << "cell " << cell;
    EXPECT_FALSE(IsWindowEnabled(Item(1020)));
    EXPECT_TRUE(IsWindowEnabled(Item(1021)));
}

TEST_F(PickerDelete, SaveAndDeleteWantASelection) {
    ASSERT_NE(Connect(), nullptr);
    const std::size_t logBefore = StiLog().size();
    // SCOPED_TRACE tags every failure inside the loop with the command id.
    for (int command : {1002, 1007}) {
        SCOPED_TRACE(command);
        // Each command must show exactly this one box and never open the folder browser.
        ThreadBoxAnswerer user({{"Select at least one image!", IDOK}});
        ThreadFolderBrowserAnswerer browser("");
        Command(command);
        EXPECT_EQ(user.Deviations(), "");
        EXPECT_EQ(browser.answered(), 0) << "no folder is asked for";
    }
    // An unchanged log size covers both commands: neither of them reached the camera.
    EXPECT_EQ(StiLog().size(), logBefore) << "the camera was not used";
    EXPECT_EQ(CardPictureNames(card_), names_);
}

TEST_F(PickerDelete, SelectAllThenDeleteAsksAboutThirty) {
    ASSERT_NE(Connect(), nullptr);
    Command(1014);
    const std::vector<DibImage> page = Thumbnails(names_, 0);
    // All nine visible cells must show the selected frame, though the question counts all 30
    // pictures.
    EXPECT_EQ(SelectedCells(Shot("select_all"), page),
              (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
    const std::size_t logBefore = StiLog().size();
    ThreadBoxAnswerer user({{"Do you want to delete 30 image(s)?", IDNO}});
    Command(1002);
    EXPECT_EQ(user.Deviations(), "");
    // Zero escapes after the snapshot: answering No sent nothing to the camera.
    EXPECT_EQ(DeleteEscapes(logBefore), 0u);
    EXPECT_EQ(CardPictureNames(card_), names_) << "answered No: nothing deleted";
    EXPECT_EQ(SelectedCells(Shot("select_all_kept"), page),
              (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8}))
        << "and the selection stays";
}

}  // namespace
}  // namespace vx::test
