// Downloads over USB: the 4096-byte requests, short and failing blocks, the bytes
// handed out, and progress.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "camera/limits.h"
#include "standins/virtual_camera/escape_only_device.h"
#include "tests/camera/camera_rig.h"

namespace vx::test {
namespace {

using ::testing::ElementsAre;
namespace vc = vx::virtualcam;

// Exercises ReadPictureUsb against the virtual camera's USB side, checking its escape calls,
// returned bytes, lastDownloadBroken, messages and progress events. Each download is bracketed
// before by Lock, Subscribe, Reset and GetStatus, and after by UnSubscribe and Unlock. Between
// them, each 4096-byte block is fetched by one 0x1004 escape naming the offset, length and
// picture. A short or failed block is reported with a 0x1009 escape and then requested again by
// offset, up to a bound. AsBytes copies a Download into Bytes so it can be compared with the
// card's file.
Bytes AsBytes(const Download& d) {
    return Bytes(d.begin(), d.end());
}

// 10000 bytes split as 4096, 4096 and 1808, giving three requests at offsets 0, 4096 and 8192.
// Progress gets a range of one step per request.
TEST(ReadPictureUsb, FetchesTenThousandBytesInThreeRequests) {
    Rig rig;
    rig.camera.card = CardOf(1, 10000);
    rig.OpenUsb();
    RecordingProgress progress;
    const Download bytes = rig.link->ReadPictureUsb("SBCD0001", 10000, &progress);
    EXPECT_EQ(AsBytes(bytes), *rig.camera.card.Find("SBCD0001.JPG"));
    EXPECT_THAT(Describe(rig.camera.usb.calls()),
                ElementsAre("Lock", "Subscribe", "Reset", "GetStatus",
                            "Escape 1004 @0+4096 SBCD0001", "Escape 1004 @4096+4096 SBCD0001",
                            "Escape 1004 @8192+1808 SBCD0001", "UnSubscribe", "Unlock"));
    // Each request's room runs to the end of the buffer.
    EXPECT_EQ(rig.camera.usb.calls()[6].outputSize, 10000u - 8192);
    // The text is the bare picture name, set once before the first block; each request then adds
    // one stepit.
    EXPECT_THAT(progress.events, ElementsAre("range 1..3", "step 1", "show", "text SBCD0001",
                                             "stepit", "stepit", "stepit", "hide"));
    // breaches lists escapes made outside the lock; there are none here.
    EXPECT_TRUE(rig.camera.usb.breaches().empty());
}

// The first request delivers 1000 of its 4096 bytes. The link then sends 0x1009 with input 1,0,0,0
// and no output room, and asks from offset 1000 for the 3096 bytes left in that block. Later
// requests still start at the block boundaries 4096 and 8192.
TEST(ReadPictureUsb, AShortBlockIsToldToTheCameraAndItsRestAskedForByOffset) {
    Rig rig;
    rig.camera.card = CardOf(1, 10000);
    rig.camera.usbFaults.blockShort = vc::Fault::Once();
    rig.camera.usbFaults.shortBytes = 1000;
    rig.OpenUsb();
    const Bytes bytes = AsBytes(rig.link->ReadPictureUsb("SBCD0001", 10000, nullptr));
    EXPECT_THAT(Describe(rig.camera.usb.calls()),
                ElementsAre("Lock", "Subscribe", "Reset", "GetStatus",
                            "Escape 1004 @0+4096 SBCD0001", "Escape 1009",
                            "Escape 1004 @1000+3096 SBCD0001", "Escape 1004 @4096+4096 SBCD0001",
                            "Escape 1004 @8192+1808 SBCD0001", "UnSubscribe", "Unlock"));
    EXPECT_EQ(rig.camera.usb.calls()[5].input, (Bytes{1, 0, 0, 0}));
    EXPECT_EQ(rig.camera.usb.calls()[5].outputSize, 0u);
    EXPECT_EQ(bytes, *rig.camera.card.Find("SBCD0001.JPG"));
    // A recovered short block does not mark the download as broken.
    EXPECT_FALSE(rig.link->lastDownloadBroken());
}

// A block that keeps arriving short is asked for again a bounded number of times; the
// file is then whole, or there is no download at all (never a zero-filled tail).
TEST(ReadPictureUsb, ShortBlocksOnceTwiceOrAlways) {
    // recoveries counts 0x1009 escapes. With 700-byte short answers, up to two short answers still
    // give the whole file. Four short answers in a row give an empty download marked broken after
    // four 0x1009 escapes, the same count as Always, so retrying stops at four.
    const struct {
        const char* name;
        vc::Fault fault;
        bool whole;
        int recoveries;
    } cases[] = {
        {"once", vc::Fault::Once(), true, 1},
        {"twice in a row", vc::Fault::Times(2), true, 2},
        {"in two blocks", vc::Fault::Times(2).After(1), true, 2},
        {"four times in a row", vc::Fault::Times(4), false, 4},
        {"always", vc::Fault::Always(), false, 4},
    };
    for (const auto& c : cases) {
        Rig rig;
        rig.camera.card = CardOf(1, 10000);
        rig.camera.usbFaults.blockShort = c.fault;
        rig.camera.usbFaults.shortBytes = 700;
        rig.OpenUsb();
        const Bytes bytes = AsBytes(rig.link->ReadPictureUsb("SBCD0001", 10000, nullptr));
        if (c.whole) {
            EXPECT_EQ(bytes, *rig.camera.card.Find("SBCD0001.JPG")) << c.name;
        } else {
            EXPECT_TRUE(bytes.empty()) << c.name;
        }
        EXPECT_EQ(rig.link->lastDownloadBroken(), !c.whole) << c.name;
        EXPECT_EQ(rig.camera.usb.CountEscapes(0x1009), c.recoveries) << c.name;
        EXPECT_TRUE(rig.user.messages.empty()) << c.name;
        // Giving up still leaves the camera unlocked.
        EXPECT_FALSE(rig.camera.usb.locked()) << c.name;
    }
}

// Sizes no picture of the camera reaches are not downloaded: no memory message, no
// request to the camera, and the download is marked broken.
TEST(ReadPictureUsb, APictureSizeBeyondTheLimitIsNoDownload) {
    Rig rig;
    rig.camera.card = CardOf(1, 100);
    rig.OpenUsb();
    // One byte past PICTURE_SIZE_MAX is turned away before any call: no lock, no escape and no
    // exit request.
    EXPECT_TRUE(rig.link->ReadPictureUsb("SBCD0001", PICTURE_SIZE_MAX + 1, nullptr).empty());
    EXPECT_TRUE(rig.link->lastDownloadBroken());
    EXPECT_FALSE(rig.link->TakeExitRequest());
    EXPECT_TRUE(rig.user.messages.empty());
    EXPECT_TRUE(rig.camera.usb.calls().empty());
}

// The first request succeeds and the block after it fails. With two failures, each is followed by
// 0x1009 and a retry, so 3 + 2 = 5 requests are made and the file arrives. On a third failure the
// download ends after 4 requests, the first block plus three tries at the second, with an empty
// result.
TEST(ReadPictureUsb, GivesUpOnABlockThatFailsThreeTimes) {
    const struct {
        int failures;
        bool fetched;
    } cases[] = {{2, true}, {3, false}};
    for (const auto& c : cases) {
        Rig rig;
        rig.camera.card = CardOf(2, 10000);
        rig.OpenUsb();
        // A first good download whose calls are then cleared, so the counts cover only the second.
        ASSERT_FALSE(rig.link->ReadPictureUsb("SBCD0002", 10000, nullptr).empty());
        rig.camera.usb.ClearCalls();
        rig.camera.usbFaults.blockFails = vc::Fault::Times(c.failures).After(1);
        const Download bytes = rig.link->ReadPictureUsb("SBCD0001", 10000, nullptr);
        EXPECT_EQ(!bytes.empty(), c.fetched) << c.failures;
        EXPECT_EQ(rig.camera.usb.CountEscapes(0x1009), c.failures) << c.failures;
        EXPECT_EQ(rig.camera.usb.CountEscapes(0x1004), c.fetched ? 3 + c.failures : 4);
        EXPECT_TRUE(rig.user.messages.empty());
        EXPECT_FALSE(rig.camera.usb.locked());
    }
}

// After one good block and three failures the events stop at a single stepit and end with hide.
TEST(ReadPictureUsb, HidesItsProgressWhenItGivesUp) {
    Rig rig;
    rig.camera.card = CardOf(1, 10000);
    rig.OpenUsb();
    rig.camera.usbFaults.blockFails = vc::Fault::Times(3).After(1);
    RecordingProgress progress;
    EXPECT_TRUE(rig.link->ReadPictureUsb("SBCD0001", 10000, &progress).empty());
    EXPECT_THAT(progress.events,
                ElementsAre("range 1..3", "step 1", "show", "text SBCD0001", "stepit", "hide"));
}

// A 9999-byte limit is one short of the 10000-byte picture. The memory message is shown and an
// exit request is raised once. The bracket still opens and closes, with no 0x1004 in between.
TEST(ReadPictureUsb, WithoutMemoryShowsTheMessageAsksForExitAndStillUnlocks) {
    Rig rig;
    rig.camera.card = CardOf(1, 10000);
    rig.link = std::make_unique<CameraLink>(CameraEnvironment{
        rig.sti, &rig.ports, rig.clock, rig.user, rig.catalogue, /*maxDownloadBytes=*/9999});
    rig.OpenUsb();
    EXPECT_TRUE(rig.link->ReadPictureUsb("SBCD0001", 10000, nullptr).empty());
    EXPECT_THAT(rig.user.messages,
                ElementsAre("Virtual Memory is not enough.  \nHave any problem.  \n"
                            "Please contact agency.  "));
    EXPECT_TRUE(rig.link->TakeExitRequest());
    EXPECT_FALSE(rig.link->TakeExitRequest());
    EXPECT_THAT(Describe(rig.camera.usb.calls()),
                ElementsAre("Lock", "Subscribe", "Reset", "GetStatus", "UnSubscribe", "Unlock"));
}

// A first 100-byte download is kept. A busy lock, a failed status or a released device then makes
// the next download empty, and the kept Download still matches the card.
TEST(ReadPictureUsb, FailsWithoutTouchingAnEarlierDownloadWhenTheCameraCannotBeHad) {
    const struct {
        const char* name;
        void (*arm)(Rig&);
    } cases[] = {
        {"busy", [](Rig& r) { r.camera.usbFaults.busy = vc::Fault::Once(); }},
        {"status", [](Rig& r) { r.camera.usbFaults.statusFails = vc::Fault::Once(); }},
        {"no device", [](Rig& r) { r.link->ReleaseUsbCamera(); }},
    };
    for (const auto& c : cases) {
        Rig rig;
        rig.camera.card = CardOf(1, 100);
        rig.OpenUsb();
        const Download old = rig.link->ReadPictureUsb("SBCD0001", 100, nullptr);
        ASSERT_EQ(old.size(), 100u);
        // Armed after the first download so only the second one meets the fault.
        c.arm(rig);
        EXPECT_TRUE(rig.link->ReadPictureUsb("SBCD0001", 100, nullptr).empty()) << c.name;
        EXPECT_EQ(AsBytes(old), *rig.camera.card.Find("SBCD0001.JPG")) << c.name;
    }
}

// A size of zero returns an empty download without touching the camera.
TEST(ReadPictureUsb, ASizeOfZeroDownloadsNothing) {
    Rig rig;
    rig.camera.card = CardOf(1, 100);
    rig.OpenUsb();
    EXPECT_TRUE(rig.link->ReadPictureUsb("SBCD0001", 0, nullptr).empty());
    EXPECT_TRUE(rig.camera.usb.calls().empty());
}

TEST(ReadPictureUsb, ADriverClaimingMoreThanItWasAskedForIsNotBelieved) {
    // A device that says it delivered 1 MiB into a 4096-byte room.
    class Boasting final : public vc::EscapeOnlyDevice {
      public:
        // Reports success with an actual count of 1 MiB whatever the room is, filling the room
        // with 0xAB on block requests.
        bool Escape(std::uint32_t code, std::span<const std::uint8_t>, std::span<std::uint8_t> out,
                    std::uint32_t& actual) override {
            if (code == 0x1004)
                std::fill(out.begin(), out.end(), 0xAB);
            actual = 1u << 20;
            ++escapes;
            return true;
        }
        int escapes = 0;
    };
    // Acts as both the still-image system and each instance it creates. Forward passes every call
    // back to the owner, so each instance lists the same single device and creates a new Boasting
    // one.
    class OneDevice final : public StillImageSystem, public StillImage {
      public:
        std::unique_ptr<StillImage> CreateInstance() override {
            // Forward holds a reference to this object, so system is declared before link and
            // outlives it.
            return std::unique_ptr<StillImage>(new Forward(*this));
        }
        bool GetDeviceList(std::vector<StillImageDeviceInfo>& d) override {
            d = {{"VX2917", L"x"}};
            return true;
        }
        std::unique_ptr<StillImageDevice> CreateDevice(const std::wstring&,
                                                       std::uint32_t) override {
            return std::make_unique<Boasting>();
        }
        struct Forward final : StillImage {
            explicit Forward(OneDevice& o) : owner(o) {}
            bool GetDeviceList(std::vector<StillImageDeviceInfo>& d) override {
                return owner.GetDeviceList(d);
            }
            std::unique_ptr<StillImageDevice> CreateDevice(const std::wstring& n,
                                                           std::uint32_t m) override {
                return owner.CreateDevice(n, m);
            }
            OneDevice& owner;
        };
    };
    OneDevice system;
    RecordingUser user;
    virtualcam::SimulatedClock clock;
    PictureCatalogue catalogue;
    // No port pool is given, since only the USB path is used.
    CameraLink link(CameraEnvironment{system, nullptr, clock, user, catalogue});
    link.OpenUsbLink();
    ASSERT_EQ(link.mode(), LinkMode::Usb);
    // Each claim is a wrong count: told to the camera, asked again, three times.
    EXPECT_TRUE(link.ReadPictureUsb("SBCD0001", 10000, nullptr).empty());
    EXPECT_TRUE(link.lastDownloadBroken());
    EXPECT_TRUE(user.messages.empty());
}

}  // namespace
}  // namespace vx::test
