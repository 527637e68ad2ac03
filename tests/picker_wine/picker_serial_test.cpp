// The picker over RS-232: each case runs inside scripts/with-serial-cameras, which maps
// COM1/COM2 to serial camera stand-ins serving the 30-picture test card.
#include <gtest/gtest.h>

#include "tests/wine_support/browser_grid.h"
#include "tests/picker_wine/picker_host.h"
#include "tests/wine_support/files.h"
#include "tests/wine_support/folder_browser.h"
#include "tests/wine_support/message_boxes.h"

namespace vx::test {
namespace {

class PickerSerial : public PickerTest {
  protected:
    // Calls the base SetUp first, which copies a USB card; NoUsbCamera then hides the USB device
    // so that no USB camera answers.
    void SetUp() override {
        PickerTest::SetUp();
        NoUsbCamera();
        // The expected pictures come from the built card itself, not from the copy in card_.
        served_ = TestCard("c30");
    }
    std::string served_;
};

TEST_F(PickerSerial, FindsTheSerialCameraWhenNoUsbCameraAnswers) {
    // With an empty answer list, any box that appears shows up in Deviations.
    ThreadBoxAnswerer user({});
    ASSERT_NE(Connect(), nullptr);
    EXPECT_EQ(user.Deviations(), "") << "the start-up found a camera: no message";
    EXPECT_TRUE(IsWindowVisible(Item(1021))) << "30 pictures need paging";
    const Screenshot shot = Shot("picker_serial_grid");
    const std::vector<std::string> names = CardPictureNames(served_);
    // names is indexed by cell, so the card must hold at least kGridCells pictures.
    for (int cell = 0; cell < kGridCells; ++cell) {
        SCOPED_TRACE(names[static_cast<std::size_t>(cell)]);
        EXPECT_EQ(
            ThumbnailMismatches(shot, cell,
                                ExpectedThumbnail(served_, names[static_cast<std::size_t>(cell)])),
            0);
    }
}

TEST_F(PickerSerial, SavesOverTheSerialLink) {
    ASSERT_NE(Connect(), nullptr);
    TempFolder target("serial_save");
    Click(2);
    // Control adds cell 5 to the selection of cell 2, so two pictures are saved.
    Click(5, MK_CONTROL);
    {
        // The answerers live only through the command, so the checks below run without them.
        ThreadBoxAnswerer user({});
        ThreadFolderBrowserAnswerer browser(target.Path());
        Command(1007);
        EXPECT_EQ(user.Deviations(), "");
    }
    const std::vector<std::string> names = CardPictureNames(served_);
    for (int index : {2, 5}) {
        const std::string name = names[static_cast<std::size_t>(index)];
        SCOPED_TRACE(name);
        EXPECT_EQ(FirstDifference(ReadBytes(served_ + "\\" + name + ".JPG"),
                                  ReadBytes(target / (name + ".jpg"))),
                  "");
    }
    // Exactly two files means nothing else was written.
    EXPECT_EQ(FileNames(target.Path()).size(), 2u);
}

}  // namespace
}  // namespace vx::test
