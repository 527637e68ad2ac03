// Downloads over serial: selection by name, 512-byte blocks with their command bytes,
// resends after failed attempts, ten failures in a row, progress texts.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/camera/camera_rig.h"

namespace vx::test {
namespace {

using ::testing::ElementsAre;
namespace vc = vx::virtualcam;

// Drives the camera link over the virtual serial port and checks three things: the bytes written
// to COM1, the bytes handed back, and the progress and message calls seen by the user. Each test
// builds a fresh Rig, fills the virtual card and opens the serial link. Download tests select a
// picture before calling ReadPictureSerial. Faults armed on the camera's serialFaults shape
// individual attempts. ClearLog drops the selection bytes so that only block commands are
// compared. Concat joins expected byte runs in the order given.
Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}
// Expected select command: the command byte, then twelve name bytes made of the eight-character
// name, JPG and a space, with no dot. The camera side reports the selection as the dotted name.
const Bytes kSelectT = {0xC2, 'T', 'B', 'C', 'D', '0', '0', '0', '1', 'J', 'P', 'G', ' '};
// Same command for the S picture, which the download tests select.
const Bytes kSelectS = {0xC2, 'S', 'B', 'C', 'D', '0', '0', '0', '1', 'J', 'P', 'G', ' '};

// Exactly the thirteen command bytes are written, nothing before or after, and the virtual camera
// then holds the dotted file name.
TEST(SelectPictureSerial, SendsTheCommandThenTheTwelveByteName) {
    Rig rig;
    rig.camera.card = CardOf(1, 100);
    rig.OpenSerial();
    EXPECT_TRUE(rig.link->SelectPictureSerial("TBCD0001"));
    EXPECT_EQ(rig.ports.log("COM1").written, kSelectT);
    EXPECT_EQ(rig.camera.serial.selected(), "TBCD0001.JPG");
}

// The camera goes silent after a set number of select answers. With none, the link stops after the
// command byte. With one, the full command is written but the second acknowledgement does not
// arrive, so each case shows how far the link got.
TEST(SelectPictureSerial, FailsWithoutEitherAcknowledgement) {
    const struct {
        int after;  // select answers that get through
        Bytes written;
    } cases[] = {{0, {0xC2}}, {1, kSelectT}};
    for (const auto& c : cases) {
        Rig rig;
        rig.OpenSerial();
        rig.camera.serialFaults.silent = vc::Fault::Once().After(c.after);
        EXPECT_FALSE(rig.link->SelectPictureSerial("TBCD0001")) << c.after;
        EXPECT_EQ(rig.ports.log("COM1").written, c.written) << c.after;
    }
}

// 1000 bytes need two 512-byte blocks, so two 0xC4 commands follow the select and nothing else is
// written.
TEST(ReadPictureSerial, FetchesAThousandBytesInTwoWholeBlocks) {
    Rig rig;
    rig.camera.card = CardOf(1, 1000);
    rig.OpenSerial();
    ASSERT_TRUE(rig.link->SelectPictureSerial("SBCD0001"));
    const Download bytes = rig.link->ReadPictureSerial("SBCD0001", 1000, nullptr);
    EXPECT_EQ(rig.ports.log("COM1").written, Concat({kSelectS, {0xC4, 0xC4}}));
    EXPECT_EQ(Bytes(bytes.begin(), bytes.end()), *rig.camera.card.Find("SBCD0001.JPG"));
    // The second block was copied whole: the buffer runs on, zero, to 1024 bytes.
    EXPECT_TRUE(
        std::all_of(bytes.data() + 1000, bytes.data() + 1024, [](auto b) { return b == 0; }));
    // Counted rather than matched as a whole list: exactly two timeout settings equal {0, 10,
    // 2000}, one per block read.
    const vc::PortLog& log = rig.ports.log("COM1");
    EXPECT_EQ(
        std::count(log.readTimeouts.begin(), log.readTimeouts.end(), ReadTimeouts{0, 10, 2000}), 2);
}

// A 20-block picture gives 20 texts, each showing 100*k/20 for block k counted from zero: 0%, 5%,
// up to 95%. No 100% text appears because each text comes before its block. The bar gets the range
// 1..20 first, steps once per block and ends hidden.
TEST(ReadPictureSerial, ShowsThePercentageOfBlocksFinishedBeforeEachOne) {
    Rig rig;
    rig.camera.card = CardOf(1, 20 * 512);
    rig.OpenSerial();
    ASSERT_TRUE(rig.link->SelectPictureSerial("SBCD0001"));
    RecordingProgress progress;
    ASSERT_FALSE(rig.link->ReadPictureSerial("SBCD0001", 20 * 512, &progress).empty());
    std::vector<std::string> expected;
    for (int k = 0; k < 20; ++k)
        expected.push_back(std::to_string(5 * k) + "% of SBCD0001");
    EXPECT_EQ(progress.texts, expected);
    EXPECT_EQ(progress.steps, 20);
    EXPECT_EQ(progress.events.front(), "range 1..20");
    EXPECT_EQ(progress.events.back(), "hide");
}

// Each case arms one fault for the first block of a 1500-byte picture, which takes three blocks. A
// real failure makes the link purge the port and send 0xC5 instead of 0xC4 to fetch the block
// again, giving four commands. A late answer is caught within the read loop and is no failure,
// leaving three plain 0xC4 and no purge. In every case the file comes back whole and no message is
// shown.
TEST(ReadPictureSerial, RepeatsAFailedBlockWithAPurgeAndTheResendCommand) {
    const struct {
        const char* name;
        void (*arm)(vc::SerialFaults&);
        int steps;  // the bar steps on every attempt that got as far as the trailer
    } cases[] = {
        {"wrong trailer", [](vc::SerialFaults& f) { f.wrongTrailer = vc::Fault::Once(); }, 4},
        {"short block", [](vc::SerialFaults& f) { f.shortBlock = vc::Fault::Once(); }, 3},
        {"no answer", [](vc::SerialFaults& f) { f.silent = vc::Fault::Once().OnCommand(0xC4); }, 3},
        {"late answer",
         [](vc::SerialFaults& f) {
             // Acknowledged only on the second of the hundred reads: no failure at all.
             f.late = vc::Fault::Once().OnCommand(0xC4);
             // Delay, in milliseconds, before the acknowledgement arrives.
             f.lateMs = 600;
         },
         3},
    };
    for (const auto& c : cases) {
        Rig rig;
        rig.camera.card = CardOf(1, 1500);
        rig.OpenSerial();
        ASSERT_TRUE(rig.link->SelectPictureSerial("SBCD0001"));
        // Drops the select bytes so the written log holds only block commands.
        rig.ports.ClearLog("COM1");
        c.arm(rig.camera.serialFaults);
        RecordingProgress progress;
        const Download bytes = rig.link->ReadPictureSerial("SBCD0001", 1500, &progress);
        EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 1500), *rig.camera.card.Find("SBCD0001.JPG"))
            << c.name;
        const Bytes& written = rig.ports.log("COM1").written;
        if (std::string(c.name) == "late answer") {
            EXPECT_EQ(written, (Bytes{0xC4, 0xC4, 0xC4})) << c.name;
            EXPECT_TRUE(rig.ports.log("COM1").purges.empty()) << c.name;
        } else {
            EXPECT_EQ(written, (Bytes{0xC4, 0xC5, 0xC4, 0xC4})) << c.name;
            EXPECT_THAT(rig.ports.log("COM1").purges, ElementsAre(0xFu)) << c.name;
        }
        // Wrong trailer steps four times: the failed attempt read as far as its trailer, then
        // three good blocks follow. The other faults fail before the trailer and step three times.
        EXPECT_EQ(progress.steps, c.steps) << c.name;
        EXPECT_EQ(progress.texts.front(), "0% of SBCD0001") << c.name;
        EXPECT_TRUE(rig.user.messages.empty()) << c.name;
    }
}

// Ten failed attempts at the first block end the download with an empty result: one 0xC4, then
// nine 0xC5. A wrong trailer shows one Download Error. Status 0xE1 shows the card message on each
// of the ten attempts and then Download Error. An earlier download of picture 2 is kept to show
// the failure leaves it untouched.
TEST(ReadPictureSerial, TenFailuresInARowEndTheDownload) {
    const struct {
        const char* name;
        void (*arm)(vc::SerialFaults&);
        std::vector<std::string> messages;
    } cases[] = {
        {"wrong trailer",
         [](vc::SerialFaults& f) { f.wrongTrailer = vc::Fault::Times(10); },
         {"Download Error!"}},
        {"no card",
         [](vc::SerialFaults& f) {
             f.badStatus = vc::Fault::Always();
             f.status = 0xE1;
         },
         std::vector<std::string>(10, "Can't find compact flash card!")},
    };
    // Taken by value so the card case can append its closing message without changing the table.
    for (auto c : cases) {
        // Only the card case lists ten messages; it gains the final Download Error here.
        if (c.messages.size() == 10)
            c.messages.push_back("Download Error!");
        Rig rig;
        rig.camera.card = CardOf(2, 1000);
        rig.OpenSerial();
        ASSERT_TRUE(rig.link->SelectPictureSerial("SBCD0002"));
        // A first, successful download, compared again after the failing one.
        const Download old = rig.link->ReadPictureSerial("SBCD0002", 1000, nullptr);
        ASSERT_TRUE(rig.link->SelectPictureSerial("SBCD0001"));
        rig.ports.ClearLog("COM1");
        c.arm(rig.camera.serialFaults);
        RecordingProgress progress;
        EXPECT_TRUE(rig.link->ReadPictureSerial("SBCD0001", 1000, &progress).empty()) << c.name;
        EXPECT_EQ(rig.user.messages, c.messages) << c.name;
        // One 0xC4 followed by nine 0xC5 resends: ten attempts in all.
        Bytes expected = {0xC4};
        expected.insert(expected.end(), 9, 0xC5);
        EXPECT_EQ(rig.ports.log("COM1").written, expected) << c.name;
        EXPECT_EQ(progress.events.back(), "hide") << c.name;
        // The earlier download is the caller's and stays as it was.
        EXPECT_EQ(Bytes(old.begin(), old.end()), *rig.camera.card.Find("SBCD0002.JPG")) << c.name;
    }
}

// A card error's message runs a modal loop in which the link's own USB command may
// run and close the serial port: the download keeps the port it started on, ends with
// the whole file, and the port closes only then.
TEST(ReadPictureSerial, KeepsItsPortWhenTheLinkClosesItInsideAStatusMessage) {
    Rig rig;
    rig.camera.card = CardOf(1, 1000);
    rig.OpenSerial();
    // A USB device is listed, so the OpenUsbLink call made inside the message finds one and
    // switches the link mode.
    rig.sti.devices = {{"VX2917", L"{VX2917}\\0000", true}};  // a USB camera as well
    // One bad status on the first block command raises the card message once; the block is then
    // tried again and the file completes.
    rig.camera.serialFaults.badStatus = vc::Fault::Once().OnCommand(0xC4);
    rig.camera.serialFaults.status = 0xE1;
    bool portOpenInside = false;
    // Runs while the message is shown, standing in for the modal loop. It switches the link to USB
    // and records whether COM1 is still open at that moment.
    rig.user.onMessage = [&](const std::string&) {
        rig.link->OpenUsbLink();
        portOpenInside = rig.ports.isOpen("COM1");
    };
    ASSERT_TRUE(rig.link->SelectPictureSerial("SBCD0001"));
    const Download bytes = rig.link->ReadPictureSerial("SBCD0001", 1000, nullptr);
    EXPECT_EQ(rig.user.messages, std::vector<std::string>{"Can't find compact flash card!"});
    EXPECT_EQ(rig.link->mode(), LinkMode::Usb);
    EXPECT_TRUE(portOpenInside) << "the download still holds the port";
    EXPECT_EQ(Bytes(bytes.begin(), bytes.end()), *rig.camera.card.Find("SBCD0001.JPG"));
    EXPECT_FALSE(rig.ports.isOpen("COM1")) << "closed once the download let go";
}

// A limit of 1023 bytes is below the 1024 that two whole blocks need for 1000 bytes. The download
// therefore fails before anything is written to the port. The exit request is taken once; a second
// take returns false.
TEST(ReadPictureSerial, WithoutMemoryShowsTheMessageAndAsksForExit) {
    Rig rig;
    // Replaces the Rig's link with one whose environment caps download memory, then opens that new
    // link on serial.
    rig.link = std::make_unique<CameraLink>(CameraEnvironment{
        rig.sti, &rig.ports, rig.clock, rig.user, rig.catalogue, /*maxDownloadBytes=*/1023});
    rig.OpenSerial();
    EXPECT_TRUE(rig.link->ReadPictureSerial("SBCD0001", 1000, nullptr).empty());
    EXPECT_EQ(rig.user.messages.size(), 1u);
    EXPECT_TRUE(rig.link->TakeExitRequest());
    EXPECT_FALSE(rig.link->TakeExitRequest());
    EXPECT_TRUE(rig.ports.log("COM1").written.empty());
}

}  // namespace
}  // namespace vx::test
