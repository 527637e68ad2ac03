// Plays the camera with the fuzzer's bytes: they are the answers to every USB escape
// and every serial read, through a listing, the thumbnail fetches, one download and one
// delete, as the browser runs them. Whatever the answers, the link must end, stay
// inside its buffers (the sanitizers watch), give the catalogue only names that are safe
// as file names, and accept a download only when the camera delivered every byte of it.
//
// Input: byte 0 chooses the transport (bit 0: 0 USB, 1 serial); the rest is a stream
// the answers take their bytes from, in order. Once it runs dry, escapes fail and
// reads time out.
//   USB escape: a header byte h; h & 0x80 makes the call fail; h & 3 is the count it
//     reports: 0 the length asked for (at most the output's size), 1 two more bytes, 2 four more
//     bytes (a lying driver), 3 one more byte (at most the output's size); ((h >> 2) & 31) * 128
//     bytes of the stream (at most the output's size) fill the output.
//   Serial read: a control byte c; 0 is a time-out, c & 0x80 delivers (c & 0x7F) bytes
//     at most, anything else the whole read; the bytes come from the stream.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "camera/camera_link.h"
#include "camera/constants.h"
#include "camera/limits.h"
#include "camera/picture_names.h"
#include "catalogue/file_name_rules.h"
#include "catalogue/picture_catalogue.h"
#include "dib/little_endian.h"
#include "standins/virtual_camera/escape_only_device.h"

namespace {

[[noreturn]] void Finding(const std::string& what) {
    std::fprintf(stderr, "%s\n", what.c_str());
    std::abort();
}

class Answers {
  public:
    Answers(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    std::optional<std::uint8_t> Take() {
        if (at_ >= size_)
            return std::nullopt;
        return data_[at_++];
    }
    std::uint32_t TakeLe(int bytes) {
        std::uint32_t value = 0;
        for (int i = 0; i < bytes; ++i)
            value |= std::uint32_t{Take().value_or(0)} << (8 * i);
        return value;
    }
    // Copies up to `out.size()` bytes of the stream; returns how many came.
    std::size_t Fill(std::span<std::uint8_t> out) {
        const std::size_t n = std::min(out.size(), size_ - at_);
        std::copy_n(data_ + at_, n, out.begin());
        at_ += n;
        return n;
    }

  private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

// The bytes of the current download that the camera said it delivered, by escapes
// that succeeded with no more than was asked for.
struct Delivered {
    std::vector<bool> bytes;
    void Start(std::uint32_t size) { bytes.assign(size, false); }
    bool All() const {
        return std::all_of(bytes.begin(), bytes.end(), [](bool b) { return b; });
    }
};

class FuzzDevice final : public vx::virtualcam::EscapeOnlyDevice {
  public:
    FuzzDevice(Answers& answers, Delivered& delivered) : answers_(answers), delivered_(delivered) {}
    bool Escape(std::uint32_t code, std::span<const std::uint8_t> input,
                std::span<std::uint8_t> output, std::uint32_t& actual) override {
        actual = 0;
        const std::optional<std::uint8_t> header = answers_.Take();
        if (!header)
            return false;
        const bool succeeded = (*header & 0x80) == 0;
        const auto fill = static_cast<std::size_t>((*header >> 2) & 0x1F) * 128;
        // A request names its length; "whole" is that much (at most the output's size).
        const std::uint32_t asked = input.size() == 24 ? vx::ReadLe32(input.data() + 8)
                                                       : static_cast<std::uint32_t>(output.size());
        switch (*header & 3) {
            case 0:
                actual = std::min(asked, static_cast<std::uint32_t>(output.size()));
                break;
            case 1:
                actual = answers_.TakeLe(2);
                break;
            case 2:
                actual = answers_.TakeLe(4);
                break;
            default:
                actual = std::min<std::uint32_t>(answers_.TakeLe(1),
                                                 static_cast<std::uint32_t>(output.size()));
                break;
        }
        answers_.Fill(output.first(std::min(fill, output.size())));
        if (code == vx::ESC_FILE_BLOCK && succeeded && input.size() == 24) {
            const std::uint32_t offset = vx::ReadLe32(input.data() + 4);
            const std::uint32_t length = vx::ReadLe32(input.data() + 8);
            if (actual <= length) {
                for (std::uint64_t i = offset; i < std::uint64_t{offset} + actual; ++i) {
                    if (i < delivered_.bytes.size())
                        delivered_.bytes[static_cast<std::size_t>(i)] = true;
                }
            }
        }
        return succeeded;
    }

  private:
    Answers& answers_;
    Delivered& delivered_;
};

class FuzzStillImage final : public vx::StillImageSystem {
  public:
    FuzzStillImage(Answers& answers, Delivered& delivered)
        : answers_(answers), delivered_(delivered) {}
    std::unique_ptr<vx::StillImage> CreateInstance() override {
        return std::make_unique<Instance>(*this);
    }

  private:
    struct Instance final : vx::StillImage {
        explicit Instance(FuzzStillImage& o) : owner(o) {}
        bool GetDeviceList(std::vector<vx::StillImageDeviceInfo>& devices) override {
            devices = {{vx::CAMERA_DESCRIPTION, L"camera"}};
            return true;
        }
        std::unique_ptr<vx::StillImageDevice> CreateDevice(const std::wstring&,
                                                           std::uint32_t) override {
            return std::make_unique<FuzzDevice>(owner.answers_, owner.delivered_);
        }
        FuzzStillImage& owner;
    };
    Answers& answers_;
    Delivered& delivered_;
};

class FuzzPort final : public vx::SerialPort {
  public:
    explicit FuzzPort(Answers& answers) : answers_(answers) {}
    bool GetLineSettings(vx::LineSettings&) override { return true; }
    bool SetLineSettings(const vx::LineSettings&) override { return true; }
    bool SetWriteTimeouts(const vx::WriteTimeouts&) override { return true; }
    bool SetReadTimeouts(const vx::ReadTimeouts&) override { return true; }
    bool Write(std::span<const std::uint8_t> bytes, std::uint32_t& done) override {
        done = static_cast<std::uint32_t>(bytes.size());
        return true;
    }
    bool Read(std::span<std::uint8_t> bytes, std::uint32_t& done) override {
        done = 0;
        const std::optional<std::uint8_t> control = answers_.Take();
        if (!control || *control == 0)
            return true;
        const std::size_t most = (*control & 0x80) != 0 ? (*control & 0x7F) : bytes.size();
        done = static_cast<std::uint32_t>(answers_.Fill(bytes.first(std::min(most, bytes.size()))));
        return true;
    }
    bool Purge(std::uint32_t) override { return true; }

  private:
    Answers& answers_;
};

class FuzzPorts final : public vx::SerialPortSystem {
  public:
    explicit FuzzPorts(Answers& answers) : answers_(answers) {}
    std::unique_ptr<vx::SerialPort> Open(const std::string& name) override {
        if (name != "COM1")
            return nullptr;
        return std::make_unique<FuzzPort>(answers_);
    }

  private:
    Answers& answers_;
};

class NoClock final : public vx::Clock {
  public:
    std::chrono::nanoseconds Now() const override { return now_; }
    void Sleep(std::chrono::milliseconds pause) override { now_ += pause; }

  private:
    std::chrono::nanoseconds now_{0};
};

class SilentUser final : public vx::UserSide {
  public:
    void ShowMessage(const std::string&) override {}
};

void CheckCatalogueNames(const vx::PictureCatalogue& catalogue) {
    for (const vx::PictureEntry* e = catalogue.head(); e != nullptr; e = e->next()) {
        const std::string name = e->name();
        if (!vx::IsSafeFileName(name) || !vx::IsSafeFileName(name + ".jpg"))
            Finding("catalogue name not safe as a file name: " + name);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0 || size > (1u << 16))
        return 0;
    const bool serial = (data[0] & 1) != 0;
    Answers answers(data + 1, size - 1);
    Delivered delivered;
    FuzzStillImage stillImage(answers, delivered);
    FuzzPorts ports(answers);
    NoClock clock;
    SilentUser user;
    vx::PictureCatalogue catalogue;
    // A small memory: large announced sizes then take the out-of-memory path quickly.
    vx::CameraLink link(
        vx::CameraEnvironment{stillImage, &ports, clock, user, catalogue, 1u << 20});

    serial ? link.OpenSerialLink() : link.OpenUsbLink();
    if (link.mode() == vx::LinkMode::None)
        return 0;
    vx::PictureList pictures;
    link.ListPictures(pictures);
    int fetched = 0;
    for (const vx::PictureNode& node : pictures) {
        if (fetched++ == 3 || link.TakeExitRequest())
            break;
        link.FetchThumbnail(node);
    }
    CheckCatalogueNames(catalogue);
    if (pictures.empty())
        return 0;

    // One download and one delete, by the name the catalogue has for the first picture.
    const vx::PictureNode& first = pictures.front();
    const std::string name = vx::CatalogueName(first.pictureName);
    const std::uint32_t expected = first.pictureSize;
    delivered.Start(serial ? 0 : std::min(expected, vx::PICTURE_SIZE_MAX));
    const vx::Download bytes = link.ReadPicture(name, expected, nullptr);
    if (!bytes.empty()) {
        if (bytes.size() != expected)
            Finding("a download of " + std::to_string(expected) + " bytes gave " +
                    std::to_string(bytes.size()));
        if (expected > vx::PICTURE_SIZE_MAX)
            Finding("a download beyond the size limit was accepted");
        if (!serial && !delivered.All())
            Finding("a download was accepted with bytes the camera never delivered");
    }
    catalogue.AddPicture(name.c_str(), expected, vx::THUMBNAIL_READ_SIZE, {});
    serial ? link.DeletePictureSerial() : link.DeletePicture(name);
    return 0;
}
