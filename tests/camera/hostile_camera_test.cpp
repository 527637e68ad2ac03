// A camera that answers garbage: random bytes, random counts, random successes. Every
// operation must end, stay inside its buffers (the sanitizers watch) and keep its
// results consistent. Seeded, so a failure repeats.

#include <gtest/gtest.h>

#include <random>

#include "tests/camera/camera_rig.h"

namespace vx::test {
namespace {

using Random = std::minstd_rand;

// Answers every read with a random number of random bytes (often none), claims random
// byte counts and sometimes reports failure.
class GarbagePort final : public SerialPort {
  public:
    // Every draw comes from the test's one engine, shared by reference with the other fakes, so a
    // run follows the seed and the order of calls.
    explicit GarbagePort(Random& random) : random_(random) {}
    bool GetLineSettings(LineSettings&) override { return true; }
    bool SetLineSettings(const LineSettings&) override { return true; }
    bool SetWriteTimeouts(const WriteTimeouts&) override { return true; }
    bool SetReadTimeouts(const ReadTimeouts&) override { return true; }
    // Claims every byte went, but fails one call in eight.
    bool Write(std::span<const std::uint8_t> bytes, std::uint32_t& done) override {
        done = static_cast<std::uint32_t>(bytes.size());
        return random_() % 8 != 0;
    }
    bool Read(std::span<std::uint8_t> bytes, std::uint32_t& done) override {
        // One read in three returns nothing; otherwise the count is anything from zero to the
        // buffer size.
        done = random_() % 3 == 0 ? 0 : static_cast<std::uint32_t>(random_() % (bytes.size() + 1));
        for (std::uint32_t i = 0; i < done; ++i)
            bytes[i] = Byte();
        // After the bytes are filled, one read in sixteen claims far more than the buffer holds.
        if (random_() % 16 == 0)
            done = 0xFFFFFFFF;  // a driver that lies
        // One read in four reports failure, whatever it filled.
        return random_() % 4 != 0;
    }
    bool Purge(std::uint32_t) override { return true; }

  private:
    // Mostly the protocol's own bytes, so the exchange gets deep before it breaks.
    std::uint8_t Byte() {
        static const std::uint8_t kUseful[] = {0xD1, 0xF2, 0xF3, 0xF4, 0xE1, 0x00, 0x19, 0x1A};
        // Half the bytes come from the table above and half are uniform.
        return random_() % 2 ? kUseful[random_() % 8] : static_cast<std::uint8_t>(random_());
    }
    Random& random_;
};

class GarbagePorts final : public SerialPortSystem {
  public:
    explicit GarbagePorts(Random& random) : random_(random) {}
    // Each open hands out a new port on the same engine.
    std::unique_ptr<SerialPort> Open(const std::string&) override {
        return std::make_unique<GarbagePort>(random_);
    }

  private:
    Random& random_;
};

class GarbageDevice final : public StillImageDevice {
  public:
    explicit GarbageDevice(Random& random) : random_(random) {}
    // Locking fails one time in eight, and so does GetStatus.
    bool LockDevice(std::uint32_t) override { return random_() % 8 != 0; }
    bool UnLockDevice() override { return true; }
    bool Subscribe() override { return true; }
    bool UnSubscribe() override { return true; }
    bool DeviceReset() override { return true; }
    bool GetStatus() override { return random_() % 8 != 0; }
    bool Escape(std::uint32_t code, std::span<const std::uint8_t>, std::span<std::uint8_t> out,
                std::uint32_t& actual) override {
        std::uint32_t x = static_cast<std::uint32_t>(random_());
        std::uint8_t* p = out.data();
        // The whole output buffer is filled, whatever count is claimed afterwards.
        for (std::size_t i = 0; i < out.size(); ++i) {
            x = x * 1664525u + 1013904223u;  // cheap filler; the seed still decides it
            p[i] = static_cast<std::uint8_t>(x >> 24);
        }
        // Mostly directories of a few blocks, sometimes absurd lengths.
        if (code == 0x1002 && out.size() >= 4 && random_() % 4 != 0) {
            out[2] = 0;
            out[3] = 0;
        }
        const std::uint32_t choice = random_() % 4;
        // A quarter each: zero, the buffer size, any 32-bit value (often far past the buffer), or
        // anything from zero to the size.
        actual = choice == 0   ? 0
                 : choice == 1 ? static_cast<std::uint32_t>(out.size())
                 : choice == 2 ? static_cast<std::uint32_t>(random_())
                               : static_cast<std::uint32_t>(random_() % (out.size() + 1));
        // One escape in six fails.
        return random_() % 6 != 0;
    }

  private:
    Random& random_;
};

class GarbageStillImage final : public StillImageSystem, public StillImage {
  public:
    explicit GarbageStillImage(Random& random) : random_(random) {}
    std::unique_ptr<StillImage> CreateInstance() override {
        // Handles forward to this object and hold it by reference, so it must outlive them. The
        // test keeps it for the whole seed.
        return std::make_unique<Handle>(*this);
    }
    bool GetDeviceList(std::vector<StillImageDeviceInfo>& d) override {
        // A single device is listed, so each USB open finds one to try.
        d = {{"VX2917", L"x"}};
        return true;
    }
    std::unique_ptr<StillImageDevice> CreateDevice(const std::wstring&, std::uint32_t) override {
        return std::make_unique<GarbageDevice>(random_);
    }

  private:
    struct Handle final : StillImage {
        explicit Handle(GarbageStillImage& o) : owner(o) {}
        bool GetDeviceList(std::vector<StillImageDeviceInfo>& d) override {
            return owner.GetDeviceList(d);
        }
        std::unique_ptr<StillImageDevice> CreateDevice(const std::wstring& n,
                                                       std::uint32_t m) override {
            return owner.CreateDevice(n, m);
        }
        GarbageStillImage& owner;
    };
    Random& random_;
};

TEST(HostileCamera, EveryOperationEndsWithinItsBuffers) {
    // A hundred seeds, each with fresh fakes, clock, user and catalogue, so one failing seed
    // replays on its own.
    for (std::uint32_t seed = 1; seed <= 100; ++seed) {
        Random random(seed);
        GarbageStillImage sti(random);
        GarbagePorts ports(random);
        RecordingUser user;
        virtualcam::SimulatedClock clock;
        PictureCatalogue catalogue;
        CameraLink link(
            CameraEnvironment{sti, &ports, clock, user, catalogue, /*maxDownloadBytes=*/1 << 20});
        for (const bool serial : {false, true}) {
            serial ? link.OpenSerialLink() : link.OpenUsbLink();
            // An open that fails leaves no link, and that transport is skipped for this seed.
            if (link.mode() == LinkMode::None)
                continue;
            PictureList list;
            const std::int32_t count =
                serial ? link.ListPicturesSerial(list) : link.ListPicturesUsb(list);
            // The count must be non-negative and never above the nodes actually placed in the
            // list.
            ASSERT_GE(count, 0) << seed;
            ASSERT_LE(static_cast<std::size_t>(count), list.size()) << seed;
            list.push_back(NodeFromRecord(DirectoryRecord{}));  // at least one to fetch
            for (const PictureNode& node : list) {
                // Only nodes at indexes 0 to 3 are fetched.
                if (&node - list.data() > 3)
                    break;
                link.FetchThumbnail(node);
                // Reducing the size modulo 6000 keeps each read small, whatever size the garbage
                // claimed.
                const std::uint32_t size = node.pictureSize % 6000;
                const Download bytes =
                    serial ? (link.SelectPictureSerial("SBCD0001")
                                  ? link.ReadPictureSerial("SBCD0001", size, nullptr)
                                  : Download{})
                           : link.ReadPictureUsb("SBCD0001", size, nullptr);
                // A read either comes back empty or returns exactly the size asked.
                if (!bytes.empty()) {
                    ASSERT_EQ(bytes.size(), size) << seed;
                }
            }
            // Gives the catalogue an entry before the delete runs.
            catalogue.AddPicture("SBCD0001", 1, 1, {});
            serial ? link.DeletePictureSerial() : link.DeletePictureUsb("SBCD0001");
        }
    }
}

}  // namespace
}  // namespace vx::test
