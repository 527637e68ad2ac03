// Delete and save over RS-232 when the camera answers badly: each case runs inside
// scripts/with-serial-cameras with a serial camera stand-in on COM1 whose fault
// switches the CTest entry sets.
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

class PickerSerialCommands : public PickerTest {
  protected:
    void SetUp() override {
        PickerTest::SetUp();
        served_ = TestCard("c30");
        names_ = CardPictureNames(served_);
    }
    std::string Name(int index) const { return names_[static_cast<std::size_t>(index)]; }

    std::string served_;
    std::vector<std::string> names_;
};

// COM1: the card's delete answered with the status "no card", once. The picture is
// still on the card: it keeps its place in the grid, unselected, and is named.
TEST_F(PickerSerialCommands, DeleteAnsweredWithACardErrorKeepsTheEntryAndNamesIt) {
    NoUsbCamera();
    ASSERT_NE(Connect(), nullptr);
    Click(2);
    ThreadBoxAnswerer user({{FormatDeleteQuestion(1), IDYES},
                            {"Can't find compact flash card!", IDOK},
                            {FormatNotDeleted(Name(2) + "\n"), IDOK}});
    Command(1002);
    EXPECT_EQ(user.Deviations(), "");
    const Screenshot shot = Shot("serial_delete_card_error");
    for (int cell : {0, 1, 2, 3}) {
        EXPECT_EQ(ThumbnailMismatches(shot, cell, ExpectedThumbnail(served_, Name(cell))), 0)
            << "cell " << cell;
    }
}

// COM1: the next ten file block trailers are wrong. The grid comes from the USB camera;
// the serial link is opened afterwards (command 1012), so the first picture saved over
// it is the one whose first block fails ten times.
TEST_F(PickerSerialCommands, SaveGoesOnAfterADownloadThatFails) {
    ASSERT_NE(Connect(), nullptr);
    {
        ThreadBoxAnswerer user({});
        Command(1012);
        EXPECT_EQ(user.Deviations(), "") << "the serial camera answered";
    }
    TempFolder target("serial_download_error");
    Click(0);
    Click(1, MK_CONTROL);
    {
        ThreadBoxAnswerer user({{"Download Error!", IDOK}, {FormatNotSaved(Name(0) + "\n"), IDOK}});
        ThreadFolderBrowserAnswerer browser(target.Path());
        Command(1007);
        EXPECT_EQ(user.Deviations(), "");
    }
    EXPECT_EQ(FileNames(target.Path()), (std::vector<std::string>{Name(1) + ".jpg"}));
    EXPECT_EQ(FirstDifference(ReadBytes(served_ + "\\" + Name(1) + ".JPG"),
                              ReadBytes(target / (Name(1) + ".jpg"))),
              "");
}

}  // namespace
}  // namespace vx::test
