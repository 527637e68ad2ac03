// Pictures whose names on the card could not be file names (a damaged directory, a
// hostile device): listed, then saved into a real folder on disk. Every picture must
// land as a plain file directly inside the chosen folder, with its own bytes, and
// nothing may appear beside or above that folder.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "browser/messages.h"
#include "camera/picture_names.h"
#include "catalogue/file_name_rules.h"
#include "tests/browser/browser_rig.h"

namespace vx::test {
namespace {

using namespace std::string_literals;
using ::testing::IsEmpty;

// The seven name bytes after the first letter, as a damaged card may hold them.
std::vector<std::string> HostileKeys() {
    std::vector<std::string> keys = {
        "\\..\\..\\",  // climbs out of the folder
        "..     ",     // the parent itself
        "/../X  ",     // the other separator
        ":STREAM",     // a drive, or an alternate stream
        "\\COM1  ",    // a device
        "\\NUL.TX",    // a device with an extension
        "\\CON   ",
        "*?*?000",   // wildcards
        "\"<>|000",  // quotes and redirections
        "\x01\x1F\x7F"
        "0001",     // control bytes
        "BCD000.",  // a trailing dot
        "BCD00  ",  // trailing blanks: the directory's padding
        "BCD 01 ",  // a blank inside
    };
    // A zero byte at every position.
    for (std::size_t at = 0; at < 7; ++at) {
        std::string key = "BCDE" + std::to_string(at) + "01";
        key[at] = '\0';
        keys.push_back(key);
    }
    return keys;
}

TEST(HostileNames, EveryPictureIsSavedAsAFileInsideTheChosenFolderOnly) {
    TempDir root;
    const std::filesystem::path trip = root.path() / "Trip";
    std::filesystem::create_directories(trip);
    DiskFiles disk;
    BrowserRig r(kQuellamBrowser, &disk);
    const std::vector<std::string> keys = HostileKeys();
    std::map<Bytes, std::string> pictures;  // contents -> key
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const Bytes jpeg = PictureJpeg(static_cast<int>(i) + 1);
        r.camera.card.AddPicture(keys[i], jpeg,
                                 vc::Card::MakeThumbnailFile(PictureJpeg(static_cast<int>(i) + 1)));
        pictures[jpeg] = keys[i];
    }
    r.OpenUsb();
    r.browser.DownloadFromCamera();
    ASSERT_EQ(r.browser.catalogue().count(), static_cast<std::int32_t>(keys.size()));
    r.browser.catalogue().SelectAll();
    r.ClearLogs();
    r.view.pickedFolder = trip.string();
    r.browser.SaveToFolder();

    EXPECT_THAT(r.view.messages, IsEmpty());
    EXPECT_THAT(r.view.questions, IsEmpty()) << "no picture may land on another's file";
    // Beside the chosen folder: nothing new.
    std::vector<std::string> besides;
    for (const auto& entry : std::filesystem::directory_iterator(root.path()))
        besides.push_back(entry.path().filename().string());
    EXPECT_THAT(besides, ::testing::ElementsAre("Trip"));
    // Inside: one plain file per picture, each under a safe name, with its own bytes.
    std::map<std::string, std::string> saved;  // key -> file name
    for (const auto& entry : std::filesystem::recursive_directory_iterator(trip)) {
        const std::string name = entry.path().filename().string();
        EXPECT_TRUE(entry.is_regular_file()) << name;
        EXPECT_EQ(entry.path().parent_path(), trip) << name;
        EXPECT_TRUE(IsSafeFileName(name)) << name;
        const auto picture = pictures.find(ReadWholeFile(entry.path()));
        if (picture == pictures.end()) {
            ADD_FAILURE() << name << " holds no picture of the card";
            continue;
        }
        saved[picture->second] = name;
    }
    EXPECT_EQ(saved.size(), keys.size());
    // The requests carried the card's own bytes: every picture came from its own file.
    for (const std::string& key : keys)
        EXPECT_EQ(saved.count(key), 1u) << CatalogueName(MakeFileName8("S" + key));
}

}  // namespace
}  // namespace vx::test
