// The texts derived from names and paths: labels under the pictures, the folder
// picker's status line, and where a saved picture goes.

#include <gtest/gtest.h>

#include "browser/labels.h"
#include "browser/save_target.h"

namespace vx::test {
namespace {

TEST(ShortLabel, KeepsShortNamesAndShortensLongFileNames) {
    const struct {
        const char* name;
        const char* label;
    } cases[] = {
        {nullptr, ""},
        {"", ""},
        {"S", ""},
        {"SB", "SB"},
        {"SBCD0001", "SBCD0001"},                    // a camera picture's 8-character name, whole
        {"C:\\PICS\\IMGE001.JPG", "IMGE001.JPG"},    // 11 characters: whole
        {"C:\\PICS\\IMGE0001.JPG", "IMGE0001...."},  // 12: first 9 and "..."
        {"C:\\PICS\\SUB\\A.JPG", "A.JPG"},           // after the last backslash
        {"C:\\X", "X"},                              // a backslash at index 2 splits
        {"C\\AB", "C\\AB"},                          // one at index 1 does not
        {"C\\ABCDEFGHIJ", "C\\ABCDEFG..."},          // and the whole name is shortened
        {"\\ABC", "\\ABC"},                          // the first character is never looked at
        {"C:\\PICS\\", ""},                          // nothing after the last backslash
        {"ABCDEFGHIJK", "ABCDEFGHIJK"},
        {"ABCDEFGHIJKL", "ABCDEFGHI..."},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ShortLabel(c.name), c.label) << (c.name != nullptr ? c.name : "(null)");
    }
}

TEST(FolderStatusText, ShortensAbove35Characters) {
    const std::string exact(35, 'a');
    EXPECT_EQ(FolderStatusText(exact), exact);
    EXPECT_EQ(FolderStatusText(exact + "b"), exact + "...");
    EXPECT_EQ(FolderStatusText(""), "");
}

TEST(SaveTarget, DriveRootKeepsItsOneBackslashOtherFoldersGetOne) {
    const struct {
        const char* chosen;
        const char* target;
        const char* path;
    } cases[] = {
        {"C:\\", "C:\\", "C:\\SBCD0001.jpg"},
        {"C:\\pics", "C:\\pics\\", "C:\\pics\\SBCD0001.jpg"},
        {"D:\\a", "D:\\a\\", "D:\\a\\SBCD0001.jpg"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TargetFolder(c.chosen), c.target) << c.chosen;
        EXPECT_EQ(SaveTarget(TargetFolder(c.chosen), SavedFileName("SBCD0001", true)), c.path)
            << c.chosen;
    }
}

TEST(FileNameOf, TakesThePartAfterTheLastSeparator) {
    EXPECT_EQ(FileNameOf("C:\\PICS\\A.JPG"), "A.JPG");
    EXPECT_EQ(FileNameOf("/tmp/x/b.jpg"), "b.jpg");
    EXPECT_EQ(FileNameOf("plain.jpg"), "plain.jpg");
}

}  // namespace
}  // namespace vx::test
