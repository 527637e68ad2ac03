// Operations over whichever link is open: the download and the delete pick the USB or
// the serial form by the link mode, and do nothing without a link.

#include <algorithm>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/camera/camera_rig.h"

namespace vx::test {
namespace {

using ::testing::ElementsAre;
namespace vc = vx::virtualcam;

// Tells OpenLink which transport the rig brings up before a test; None leaves the rig with no
// link.
enum class Open { Usb, Serial, None };

// Open::None falls through both branches and opens nothing.
void OpenLink(Rig& rig, Open open) {
    if (open == Open::Usb)
        rig.OpenUsb();
    else if (open == Open::Serial)
        rig.OpenSerial();
}

// What the camera saw of the exchange: USB escapes, or serial command bytes.
bool CameraWasAsked(Rig& rig, Open open) {
    // Any recorded USB call counts whatever the mode. Bytes written to COM1 count only when the
    // serial link was opened, since COM1 is the port the serial rig uses.
    return !rig.camera.usb.calls().empty() ||
           (open == Open::Serial && !rig.ports.log("COM1").written.empty());
}

// A 1000-byte picture is one 4096-byte USB block, or 1000 / 512 rounded up = 2 serial blocks.
// Progress steps once per block and ends with "hide". With no link, the download is empty and
// progress records nothing.
TEST(ReadPicture, DownloadsOverTheOpenLinkWithItsProgress) {
    const struct {
        const char* name;
        Open open;
        int blocks;  // 4096 bytes over USB, 512 over serial
    } cases[] = {{"usb", Open::Usb, 1}, {"serial", Open::Serial, 2}, {"none", Open::None, 0}};
    for (const auto& c : cases) {
        const bool fetched = c.blocks > 0;
        Rig rig;
        rig.camera.card = CardOf(1, 1000);
        OpenLink(rig, c.open);
        RecordingProgress progress;
        const Download bytes = rig.link->ReadPicture("SBCD0001", 1000, &progress);
        EXPECT_EQ(Bytes(bytes.begin(), bytes.end()),
                  fetched ? *rig.camera.card.Find("SBCD0001.JPG") : Bytes{})
            << c.name;
        EXPECT_EQ(CameraWasAsked(rig, c.open), fetched) << c.name;
        EXPECT_EQ(progress.steps, c.blocks) << c.name;
        // back() is read only when there are events, because calling it on an empty vector would
        // be undefined.
        EXPECT_EQ(progress.events.empty() ? "" : progress.events.back(), fetched ? "hide" : "")
            << c.name;
    }
}

// 0xC2 is the byte written just before the picture name (as the expected bytes in the delete test
// show), and 0xC4 is written once per 512-byte block read. When the camera stays silent after
// 0xC2, no 0xC4 follows.
TEST(ReadPicture, OverSerialReadsNothingWhenTheSelectionIsNotAcknowledged) {
    Rig rig;
    rig.camera.card = CardOf(1, 1000);
    rig.OpenSerial();
    rig.camera.serialFaults.silent = vc::Fault::Once().OnCommand(0xC2);
    EXPECT_TRUE(rig.link->ReadPicture("SBCD0001", 1000, nullptr).empty());
    const Bytes& written = rig.ports.log("COM1").written;
    EXPECT_EQ(std::count(written.begin(), written.end(), 0xC4), 0);
}

// Only the named picture goes; the other stays on the card, and the catalogue stays empty on every
// link.
TEST(DeletePicture, DeletesTheNamedPictureOverTheOpenLink) {
    const struct {
        const char* name;
        Open open;
        bool deleted;
    } cases[] = {
        {"usb", Open::Usb, true}, {"serial", Open::Serial, true}, {"none", Open::None, false}};
    for (const auto& c : cases) {
        Rig rig;
        rig.camera.card = CardOf(2, 100);
        OpenLink(rig, c.open);
        // Over serial too the name is the one given, not the catalogue's (empty) cursor.
        EXPECT_EQ(rig.link->DeletePicture("SBCD0002"), c.deleted) << c.name;
        EXPECT_EQ(CameraWasAsked(rig, c.open), c.deleted) << c.name;
        EXPECT_EQ(rig.camera.card.Find("SBCD0002.JPG") == nullptr, c.deleted) << c.name;
        EXPECT_NE(rig.camera.card.Find("SBCD0001.JPG"), nullptr) << c.name;
        EXPECT_EQ(rig.catalogue.count(), 0) << c.name;
    }
}

// A bad status answer to 0xC3 (here 0xE1) shows the card message and returns false. The written
// bytes stop at 0xC3, after the 0xC2, the eight name bytes, "JPG" and a blank.
TEST(DeletePictureSerial, ByNameShowsACardErrorAndCountsItAsRefused) {
    Rig rig;
    rig.camera.card = CardOf(1, 100);
    rig.OpenSerial();
    rig.camera.serialFaults.badStatus = vc::Fault::Once().OnCommand(0xC3);
    rig.camera.serialFaults.status = 0xE1;
    EXPECT_FALSE(rig.link->DeletePictureSerial("SBCD0001"));
    EXPECT_THAT(rig.user.messages, ElementsAre("Can't find compact flash card!"));
    const Bytes expected = {0xC2, 'S', 'B', 'C', 'D', '0', '0', '0', '1', 'J', 'P', 'G', ' ', 0xC3};
    EXPECT_EQ(rig.ports.log("COM1").written, expected);
}

}  // namespace
}  // namespace vx::test
