// Opening the serial transport: line settings, the probe, COM1 before COM2, and the
// start-up choice between the two transports.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/camera/camera_rig.h"

namespace vx::test {
namespace {

using ::testing::ElementsAre;
namespace vc = vx::virtualcam;

// The line is set once, and then one byte goes each way: 0xB1 is written and 0xD1 is the answer
// the probe accepts. The write and read timeouts are each set exactly once.
TEST(OpenSerialPort, SetsTheLineThenProbesWithOneByteEachWay) {
    Rig rig;
    rig.ports.Attach("COM1", &rig.camera.serial);
    auto port = rig.link->OpenSerialPort("COM1");
    ASSERT_NE(port, nullptr);
    const vc::PortLog& log = rig.ports.log("COM1");
    EXPECT_THAT(log.settingsWritten, ElementsAre(LineSettings{115200, 8, 0, 2}));
    EXPECT_EQ(log.written, Bytes{0xB1});
    EXPECT_EQ(log.received, Bytes{0xD1});
    EXPECT_THAT(log.writeTimeouts, ElementsAre(WriteTimeouts{10, 500}));
    EXPECT_THAT(log.readTimeouts, ElementsAre(ReadTimeouts{0, 10, 500}));
}

// COM1 is tried first and fails the probe in one of three ways. The link then opens COM2, leaves
// COM1 closed with only the probe byte written to it, and reports the serial button as pushed.
TEST(OpenSerialLink, FallsBackToCom2WhenCom1DoesNotAnswerTheProbeRight) {
    const struct {
        const char* name;
        void (*arm)(vc::SerialFaults&);
    } cases[] = {
        {"no answer", [](vc::SerialFaults& f) { f.noProbeAnswer = vc::Fault::Always(); }},
        {"wrong answer", [](vc::SerialFaults& f) { f.wrongProbeAnswer = vc::Fault::Always(); }},
        {"answer after 510 ms",
         [](vc::SerialFaults& f) {
             f.late = vc::Fault::Always();
             // 511 ms is refused here while 509 ms is accepted in the next test, which puts the
             // probe limit between the two.
             f.lateMs = 511;
         }},
    };
    for (const auto& c : cases) {
        Rig rig;
        // A second virtual camera sits on COM1, so the armed faults hit COM1 alone while the rig's
        // own camera answers on COM2.
        vc::VirtualCamera other;  // the device on COM1
        c.arm(other.serialFaults);
        rig.ports.Attach("COM1", &other.serial);
        rig.ports.Attach("COM2", &rig.camera.serial);
        rig.sti.devices.clear();
        rig.link->OpenSerialLink();
        EXPECT_EQ(rig.link->mode(), LinkMode::Serial) << c.name;
        EXPECT_EQ(rig.link->portName(), "COM2") << c.name;
        EXPECT_FALSE(rig.ports.isOpen("COM1")) << c.name;
        EXPECT_TRUE(rig.ports.isOpen("COM2")) << c.name;
        EXPECT_EQ(rig.ports.log("COM1").written, Bytes{0xB1}) << c.name;
        EXPECT_THAT(rig.user.buttons, ElementsAre("serial pushed")) << c.name;
    }
}

TEST(OpenSerialLink, TakesAProbeAnswerThatComesWithinTheTimeOut) {
    Rig rig;
    rig.camera.serialFaults.late = vc::Fault::Always();
    rig.camera.serialFaults.lateMs = 509;
    rig.OpenSerial("COM1");
    EXPECT_EQ(rig.link->mode(), LinkMode::Serial);
    EXPECT_EQ(rig.link->portName(), "COM1");
}

// With nothing on COM1 and COM2's line settings failing, both ports end closed and the mode stays
// USB. portName keeps "COM2", the last port tried. One message is shown, the serial button is
// released and the USB one repainted, and a USB listing still works afterwards.
TEST(OpenSerialLink, WithNoCameraOnEitherPortClosesBothAndKeepsTheMode) {
    Rig rig;
    rig.ports.Attach("COM1", nullptr);  // a port with nothing behind it
    rig.ports.Attach("COM2", &rig.camera.serial);
    rig.ports.FailLineSettings("COM2");
    rig.camera.card = CardOf(1, 100);
    rig.OpenUsb();
    rig.link->OpenSerialLink();
    EXPECT_EQ(rig.link->mode(), LinkMode::Usb);
    EXPECT_FALSE(rig.link->portOpen());
    EXPECT_FALSE(rig.ports.isOpen("COM1"));
    EXPECT_FALSE(rig.ports.isOpen("COM2"));
    EXPECT_EQ(rig.link->portName(), "COM2");
    EXPECT_THAT(rig.user.messages, ElementsAre("Can't find DSC on the COM1 and COM2!"));
    EXPECT_THAT(rig.user.buttons, ElementsAre("serial released", "repaint usb"));
    // The USB link still works.
    PictureList list;
    EXPECT_EQ(rig.link->ListPicturesUsb(list), 1);
}

// The second open attempt writes nothing to COM2 and opens nothing on it.
TEST(OpenSerialLink, DoesNothingWhileThePortIsOpen) {
    Rig rig;
    rig.OpenSerial("COM2");
    rig.link->OpenSerialLink();
    EXPECT_TRUE(rig.ports.log("COM2").written.empty());
    EXPECT_EQ(rig.ports.log("COM2").opens, 0);
    EXPECT_EQ(rig.link->portName(), "COM2");
}

// USB is taken whenever a USB device is listed, serial only when it is not, and otherwise the
// start-up tips are the only message shown.
TEST(StartUpLinkChoice, PrefersUsbThenSerialElseShowsOnlyTheStartUpMessage) {
    const std::string startUp =
        "Can not find digital camera!\nTIP:\n(1)Please restart your computer.\n"
        "(2)Check if digital camera is powered on already.\n"
        "(3)Check if the USB cable is connected properly.\n"
        "(4)Turn off camera. Reset and plug it again.";
    const struct {
        const char* name;
        bool usb;
        bool serial;
        LinkMode mode;
    } cases[] = {{"both", true, true, LinkMode::Usb},
                 {"serial only", false, true, LinkMode::Serial},
                 {"none", false, false, LinkMode::None}};
    for (const auto& c : cases) {
        Rig rig;
        if (!c.usb)
            rig.sti.devices.clear();
        // COM1 never has a camera behind it, so a serial camera can only be found on COM2 after
        // COM1 has been opened once.
        rig.ports.Attach("COM1", nullptr);
        rig.ports.Attach("COM2", c.serial ? &rig.camera.serial : nullptr);
        EXPECT_EQ(rig.link->ChooseLinkAtStartUp(), c.mode != LinkMode::None) << c.name;
        EXPECT_EQ(rig.link->mode(), c.mode) << c.name;
        if (c.mode == LinkMode::None) {
            EXPECT_THAT(rig.user.messages, ElementsAre(startUp)) << c.name;
        } else {
            EXPECT_TRUE(rig.user.messages.empty()) << c.name;
        }
        // Serial is tried only when USB failed.
        EXPECT_EQ(rig.ports.log("COM1").opens, c.usb ? 0 : 1) << c.name;
    }
}

// With the serial transport left out, losing the USB device drops the mode to None. The start-up
// message is shown and no button changes.
TEST(StartUpLinkChoice, UsbOnlyProgramDropsToNoLinkWithTheStartUpMessage) {
    Rig rig(/*serialTransport=*/false);
    EXPECT_TRUE(rig.link->ChooseLinkAtStartUp());
    EXPECT_EQ(rig.link->mode(), LinkMode::Usb);

    rig.sti.devices.clear();
    rig.link->OpenUsbLink();
    EXPECT_EQ(rig.link->mode(), LinkMode::None);
    ASSERT_EQ(rig.user.messages.size(), 1u);
    // rfind with a start position of 0 checks only that the message begins with the start-up text.
    EXPECT_EQ(rig.user.messages[0].rfind("Can not find digital camera!\nTIP:\n", 0), 0u);
    EXPECT_TRUE(rig.user.buttons.empty());
}

}  // namespace
}  // namespace vx::test
