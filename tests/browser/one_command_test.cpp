// One command at a time: what arrives inside a command's modal loops (its questions,
// messages, the folder picker, its calls into the data source) is refused, except the
// data source's picture calls from inside READY and CLOSE and the window's own life.
// The scenarios are those in which a nested call used to lose pictures or free what
// the running command was using.

#include <filesystem>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "browser/messages.h"
#include "tests/browser/browser_rig.h"
#include "tests/catalogue/catalogue_check.h"

namespace vx::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Notification = RecordingView::Notification;

constexpr auto& kIds = kQuellamBrowser.commands;

const Bytes& CardFile(const BrowserRig& r, int i) {
    return *r.camera.card.Find(PictureName(i) + ".JPG");
}

bool OnCard(const BrowserRig& r, int i) {
    return r.camera.card.Find(PictureName(i) + ".JPG") != nullptr;
}

bool CommandControlsOff(const BrowserRig& r) {
    for (int id : kQuellamBrowser.commandControls) {
        if (r.view.IsEnabled(id) != false)
            return false;
    }
    return !r.browser.gridInput();
}

// A user selects two pictures and saves them; while "Browse for Folder" is open, DELETE
// arrives (a posted command, or a click: the folder browser has no owner) with a Yes
// ready for its question. The pictures must be saved and stay on the camera.
TEST(OneCommandAtATime, ADeleteInsideTheSavesFolderPickerIsRefused) {
    BrowserRig r;
    r.Download(4);
    SelectIndexes(r.browser.catalogue(), {1, 3});
    r.view.pickedFolder = "C:\\OUT";
    bool controlsOffWhileOpen = false;
    r.view.onPickFolder = [&] {
        controlsOffWhileOpen = CommandControlsOff(r);
        r.view.answers = {true};
        r.browser.DeleteSelected();
    };
    r.browser.SaveToFolder();

    EXPECT_TRUE(controlsOffWhileOpen) << "the buttons and the grid go off before the picker";
    EXPECT_THAT(r.view.questions, IsEmpty()) << "the delete did nothing, not even ask";
    for (int i = 1; i <= 4; ++i)
        EXPECT_TRUE(OnCard(r, i)) << i;
    EXPECT_EQ(r.browser.catalogue().count(), 4);
    EXPECT_EQ(r.memory.files.size(), 2u);
    EXPECT_EQ(r.memory.files["C:\\OUT\\SBCD0002.jpg"], CardFile(r, 2));
    EXPECT_EQ(r.memory.files["C:\\OUT\\SBCD0004.jpg"], CardFile(r, 4));
    for (int id : kQuellamBrowser.commandControls)
        EXPECT_EQ(r.view.IsEnabled(id), true) << id;
    EXPECT_TRUE(r.browser.gridInput());
}

// While the save asks whether to overwrite, the data source steps to the next picture
// and asks for it (which downloads another picture). The save must write the picture it
// downloaded, from bytes nothing else can free or replace.
TEST(OneCommandAtATime, AHandOffInsideTheOverwriteQuestionIsRefusedAndTheSaveWritesItsOwnBytes) {
    BrowserRig r;
    r.Download(4);
    SelectIndexes(r.browser.catalogue(), {0, 2});
    r.memory.files["C:\\OUT\\SBCD0001.jpg"] = {1, 2, 3};
    r.memory.files["C:\\OUT\\SBCD0003.jpg"] = {1, 2, 3};
    r.view.pickedFolder = "C:\\OUT";
    r.view.answerer = [](const std::string&) { return true; };
    struct Answers {
        bool stepped;
        bool info;
        bool image;
    };
    std::vector<Answers> inside;
    r.view.onQuestion = [&](const std::string&) {
        const bool stepped = r.browser.ToNextSelectedImage();
        const bool info = r.browser.GetImageInfo() != nullptr;
        const bool image = r.browser.GetImage().has_value();
        inside.push_back({stepped, info, image});
    };
    r.browser.SaveToFolder();

    ASSERT_EQ(inside.size(), 2u);
    for (const Answers& a : inside) {
        EXPECT_FALSE(a.stepped);
        EXPECT_FALSE(a.info);
        EXPECT_FALSE(a.image);
    }
    EXPECT_EQ(r.memory.files["C:\\OUT\\SBCD0001.jpg"], CardFile(r, 1));
    EXPECT_EQ(r.memory.files["C:\\OUT\\SBCD0003.jpg"], CardFile(r, 3));
    EXPECT_EQ(r.BlockRequests(PictureName(1)), 1) << "downloaded by the save only";
    EXPECT_EQ(r.BlockRequests(PictureName(3)), 1);
}

// Two camera pictures selected, DELETE; while its question is up the owner sends the
// folder load (1005); the user answers Yes. The two pictures go, and nothing else: not
// the file in the folder (typically one just saved).
TEST(OneCommandAtATime, AFolderLoadInsideTheDeleteQuestionIsRefused) {
    TempDir dir;
    dir.Write("SAVED.jpg", PictureJpeg(9));
    DiskFiles files;
    BrowserRig r(kQuellamBrowser, &files);
    r.Download(4);
    r.browser.SetFolder(dir.folder());
    SelectIndexes(r.browser.catalogue(), {0, 1});
    r.view.answers = {true};
    r.view.onQuestion = [&](const std::string&) { r.browser.LoadFolder(); };
    r.browser.DeleteSelected();

    EXPECT_TRUE(std::filesystem::exists(dir.path() / "SAVED.jpg"));
    EXPECT_FALSE(OnCard(r, 1));
    EXPECT_FALSE(OnCard(r, 2));
    EXPECT_TRUE(OnCard(r, 3));
    EXPECT_TRUE(OnCard(r, 4));
    EXPECT_THAT(Names(r.browser.catalogue()), ElementsAre(PictureName(3), PictureName(4)));
    EXPECT_EQ(r.view.progress.created, 0) << "the folder load never began";
}

// The serial link is open and a USB camera is attached too. A status message of a
// serial download (the data source's image-information call) is up; the data source
// disconnects and connects again. The new window opens USB on a link of its own; the
// paused download finishes on the serial port it holds; nothing afterwards takes the
// new window's link away, and the new window can fetch its pictures.
TEST(OneCommandAtATime, AReconnectInsideASerialDownloadsMessageGivesTheNewWindowItsOwnLink) {
    BrowserRig r;
    r.camera.card = CameraCard(3);
    r.OpenSerial();
    r.browser.DownloadFromCamera();
    ASSERT_EQ(r.browser.catalogue().count(), 3);
    SelectIndexes(r.browser.catalogue(), {1});
    r.browser.Acquire();
    r.stand.sti.devices = {{"VX2917", L"{VX2917}\\0000", true}};
    r.camera.serialFaults.badStatus = vc::Fault::Once().OnCommand(0xC4);
    r.camera.serialFaults.status = 0xE1;
    const CameraLink* newLink = nullptr;
    bool portHeldInside = false;
    r.view.onMessage = [&](const std::string&) {
        if (newLink != nullptr)
            return;
        r.browser.WindowDestroyed();  // UI_DISCONNECT
        r.browser.StartUp();          // UI_CONNECT: the new window's start-up
        newLink = &r.browser.link();
        portHeldInside = r.stand.ports.isOpen("COM1");
    };
    EXPECT_EQ(r.browser.GetImageInfo(), nullptr) << "its window is gone: no answer";
    r.view.onMessage = nullptr;

    ASSERT_NE(newLink, nullptr) << "the download showed a status message";
    EXPECT_TRUE(portHeldInside) << "the paused download held its port";
    EXPECT_FALSE(r.stand.ports.isOpen("COM1")) << "and let it go when it ended";
    EXPECT_EQ(&r.browser.link(), newLink) << "nothing replaced the new window's link";
    EXPECT_EQ(r.browser.linkMode(), LinkMode::Usb);
    EXPECT_EQ(r.browser.catalogue().count(), 3);
    EXPECT_TRUE(IsConsistent(r.browser.catalogue()));

    SelectIndexes(r.browser.catalogue(), {2});
    r.browser.Acquire();
    ASSERT_NE(r.browser.GetImageInfo(), nullptr);
    const std::optional<BitmapBlock> image = r.browser.GetImage();
    ASSERT_TRUE(image);
    EXPECT_EQ(Contents(*image), DecodeWithDecoder(PictureJpeg(3)));
}

// Everything that can arrive, fired from inside DELETE's question (answered No): none
// of it may do anything, and the picture calls answer with their failure values.
TEST(OneCommandAtATime, InsideACommandEveryOtherCommandClickAndPictureCallIsRefused) {
    TempDir dir;
    dir.Write("A.jpg", PictureJpeg(9));
    DiskFiles files;
    BrowserRig r(kQuellamBrowser, &files);
    r.Download(12);
    r.browser.SetFolder(dir.folder());
    r.browser.Next();
    SelectIndexes(r.browser.catalogue(), {4});
    r.stand.ports.Attach("COM1", &r.camera.serial);
    r.stand.ports.Attach("COM2", nullptr);
    r.view.pickedFolder = "C:\\OUT";
    r.view.answers = {false};
    std::vector<std::string> effects;
    r.view.onQuestion = [&](const std::string&) {
        const std::size_t questions = r.view.questions.size();
        const std::int32_t position = r.browser.catalogue().position();
        const auto cameraCalls = r.camera.usb.calls().size();
        const struct {
            const char* name;
            std::function<bool()> call;  // true when it answered with a result
        } arrivals[] = {
            {"FROMDSC", [&] { return r.browser.DownloadFromCamera(), false; }},
            {"FROMFILE", [&] { return r.browser.SaveToFolder(), false; }},
            {"DELETE", [&] { return r.browser.DeleteSelected(), false; }},
            {"SELECT", [&] { return r.browser.SelectAll(), false; }},
            {"folder load", [&] { return r.browser.LoadFolder(), false; }},
            {"USB", [&] { return r.browser.OpenUsbLink(), false; }},
            {"serial", [&] { return r.browser.OpenSerialLink(), false; }},
            {"ACQUIRE", [&] { return r.browser.Acquire(), false; }},
            {"EXIT", [&] { return r.browser.Exit(), false; }},
            {"NEXT", [&] { return r.browser.Next(), false; }},
            {"PREV", [&] { return r.browser.Prev(), false; }},
            {"first rows", [&] { return r.browser.FirstRows(), false; }},
            {"last rows", [&] { return r.browser.LastRows(), false; }},
            {"click",
             [&] {
                 const Rect t = ThumbRect(0);
                 r.browser.ButtonDown({t.left + 5, t.top + 5}, {});
                 r.browser.ButtonUp({t.left + 5, t.top + 5});
                 return false;
             }},
            {"image information", [&] { return r.browser.GetImageInfo() != nullptr; }},
            {"image", [&] { return r.browser.GetImage().has_value(); }},
            {"next selected image", [&] { return r.browser.ToNextSelectedImage(); }},
            {"first image", [&] { return r.browser.ToFirstImage(); }},
        };
        for (const auto& a : arrivals) {
            const bool answered = a.call();
            if (answered || r.view.questions.size() != questions ||
                r.browser.catalogue().position() != position ||
                r.camera.usb.calls().size() != cameraCalls || !r.view.messages.empty() ||
                !r.view.notifications.empty() || r.view.folderPicks != 0 ||
                r.view.progress.created != 0 ||
                SelectedIndexes(r.browser.catalogue()) != std::vector<int>{4} ||
                r.browser.catalogue().count() != 12 || r.browser.linkMode() != LinkMode::Usb)
                effects.push_back(a.name);
        }
    };
    r.browser.DeleteSelected();
    EXPECT_THAT(effects, IsEmpty());
    EXPECT_EQ(r.view.questions.size(), 1u);
    EXPECT_TRUE(r.browser.idle());
    // Afterwards everything is taken again.
    r.browser.SelectAll();
    EXPECT_EQ(r.browser.catalogue().CountSelected(), 12);
}

// Inside READY and CLOSE the data source's picture calls are let in (the hand-off runs
// on them), the commands and clicks are not.
TEST(OneCommandAtATime, InsideReadyAndCloseOnlyTheDataSourcesCallsAreTaken) {
    BrowserRig r;
    r.Download(4);
    SelectIndexes(r.browser.catalogue(), {0, 3});
    std::vector<Decoded> images;
    bool firstImageInsideClose = false;
    r.view.onNotify = [&](std::uint16_t message, std::uint32_t) {
        r.view.answers = {true};
        r.browser.DeleteSelected();  // refused: no question, nothing deleted
        r.browser.SelectAll();       // refused
        if (message == MSG_PICKER_CLOSE) {
            firstImageInsideClose = r.browser.ToFirstImage();
            return;
        }
        images = r.TakePictures(2);
    };
    r.browser.Acquire();
    EXPECT_THAT(images,
                ElementsAre(DecodeWithDecoder(PictureJpeg(1)), DecodeWithDecoder(PictureJpeg(4))));
    EXPECT_THAT(r.view.notifications,
                ElementsAre(Notification{MSG_PICKER_READY, 2}, Notification{MSG_PICKER_CLOSE, 0}));
    EXPECT_TRUE(firstImageInsideClose);
    EXPECT_THAT(r.view.questions, IsEmpty());
    EXPECT_EQ(r.browser.catalogue().CountSelected(), 2);
    for (int i = 1; i <= 4; ++i)
        EXPECT_TRUE(OnCard(r, i)) << i;
}

// A window destroyed inside a command's question: the command stops there, and the
// next window takes commands at once.
TEST(OneCommandAtATime, ACommandWhoseWindowWentInsideItsQuestionStopsThere) {
    BrowserRig r;
    r.Download(4);
    SelectIndexes(r.browser.catalogue(), {0, 1});
    r.view.answers = {true};
    bool newWindowTakesCommands = false;
    r.view.onQuestion = [&](const std::string&) {
        r.browser.WindowDestroyed();
        r.browser.SelectAll();
        newWindowTakesCommands = r.browser.catalogue().CountSelected() == 4;
    };
    r.browser.DeleteSelected();
    EXPECT_TRUE(newWindowTakesCommands);
    for (int i = 1; i <= 4; ++i)
        EXPECT_TRUE(OnCard(r, i)) << "confirmed in a window that is gone: " << i;
    EXPECT_EQ(r.browser.catalogue().count(), 4);
    EXPECT_TRUE(r.browser.idle());
    EXPECT_EQ(r.view.IsEnabled(kIds.del), std::nullopt);
}

}  // namespace
}  // namespace vx::test
