#pragma once
// An in-memory platform for the data source's session: global memory blocks as byte
// vectors, a picker over a few packed pictures that records every call, and the
// messages told to the application. Hooks let a test act from inside a picker call, as
// the application may while the picker runs a modal loop.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "datasource/source_host.h"
#include "dib/little_endian.h"

namespace vx::test {

// A packed 24-bit bitmap, bottom-up, whose pixel bytes all differ from their
// neighbours: byte i of the row stored at index r is (r * 31 + i * 7 + seed) & 0xFF.
inline std::vector<std::uint8_t> PackedPicture(std::int32_t width, std::int32_t height, int seed,
                                               std::int32_t pelsPerMeter = 2835) {
    const std::uint32_t stride = (static_cast<std::uint32_t>(width) * 3 + 3) / 4 * 4;
    const std::uint32_t rows = static_cast<std::uint32_t>(height < 0 ? -height : height);
    std::vector<std::uint8_t> block(40 + stride * rows, 0);
    vx::WriteLe32(block.data(), 40);
    vx::WriteLe32(block.data() + 4, static_cast<std::uint32_t>(width));
    vx::WriteLe32(block.data() + 8, static_cast<std::uint32_t>(height));
    vx::WriteLe16(block.data() + 12, 1);
    vx::WriteLe16(block.data() + 14, 24);
    vx::WriteLe32(block.data() + 20, stride * rows);
    vx::WriteLe32(block.data() + 24, static_cast<std::uint32_t>(pelsPerMeter));
    vx::WriteLe32(block.data() + 28, static_cast<std::uint32_t>(pelsPerMeter));
    for (std::uint32_t r = 0; r < rows; ++r) {
        for (std::uint32_t i = 0; i < static_cast<std::uint32_t>(width) * 3; ++i)
            block[40 + r * stride + i] = static_cast<std::uint8_t>(r * 31 + i * 7 + seed);
    }
    return block;
}

class FakeSourceHost : public twain::SourceHost {
  public:
    std::vector<std::vector<std::uint8_t>> pictures;  // the selected pictures
    bool pickerOpens = true;
    int failGetImage = 0;  // the K-th UI_GETIMAGE returns null (1-based; 0: none)
    std::function<void()> duringGetImage;
    std::function<void()> duringConnect;

    std::vector<std::string> calls;  // picker calls and messages to the application
    bool pickerOpen = false;
    bool libraryLoaded = false;

    bool OpenPicker(twain::TW_HANDLE) override {
        calls.push_back("UI_CONNECT");
        if (!pickerOpens)
            return false;
        libraryLoaded = pickerOpen = true;
        cursor_ = 0;
        if (duringConnect)
            duringConnect();
        return true;
    }
    void ClosePicker() override {
        calls.push_back("UI_DISCONNECT");
        pickerOpen = libraryLoaded = false;
    }
    bool PickerImageInfo(std::uint8_t (&header)[40]) override {
        calls.push_back("UI_GETIMAGEINFO");
        if (cursor_ >= pictures.size())
            return false;
        std::copy_n(pictures[cursor_].begin(), 40, header);
        return true;
    }
    twain::TW_HANDLE PickerImage() override {
        calls.push_back("UI_GETIMAGE");
        ++handedOut_;
        if (duringGetImage)
            duringGetImage();
        if (handedOut_ == failGetImage || cursor_ >= pictures.size())
            return nullptr;
        return NewBlock(pictures[cursor_]);
    }
    bool PickerToNextSelected() override {
        calls.push_back("UI_ToNextSelectedImage");
        if (cursor_ + 1 >= pictures.size())
            return false;
        ++cursor_;
        return true;
    }
    bool PickerToFirst() override {
        calls.push_back("UI_ToFirstImage");
        cursor_ = 0;
        return true;
    }
    bool HandlePickerMessage(twain::TW_MEMREF message) override {
        return pickerOpen && message == &pickerMessage;
    }
    void TellApplication(twain::TW_IDENTITY&, twain::TW_IDENTITY&, twain::TW_UINT16 msg) override {
        calls.push_back(msg == twain::MSG_XFERREADY ? "MSG_XFERREADY" : "MSG_CLOSEDSREQ");
    }

    twain::TW_HANDLE NewBlock(std::span<const std::uint8_t> bytes) override {
        auto block = std::make_unique<std::vector<std::uint8_t>>(bytes.begin(), bytes.end());
        twain::TW_HANDLE handle = block.get();
        blocks_[handle] = std::move(block);
        return handle;
    }
    std::span<std::uint8_t> LockBlock(twain::TW_HANDLE block) override {
        const auto found = blocks_.find(block);
        return found == blocks_.end() ? std::span<std::uint8_t>() : std::span(*found->second);
    }
    void UnlockBlock(twain::TW_HANDLE) override {}
    void FreeBlock(twain::TW_HANDLE block) override { blocks_.erase(block); }

    // The bytes of a block the source handed out (and the test now owns).
    std::vector<std::uint8_t> Take(twain::TW_HANDLE block) {
        std::vector<std::uint8_t> bytes = *blocks_.at(block);
        blocks_.erase(block);
        return bytes;
    }
    std::size_t blocksAlive() const { return blocks_.size(); }

    int pickerMessage = 0;  // the address of this stands for a message of the picker

  private:
    std::map<twain::TW_HANDLE, std::unique_ptr<std::vector<std::uint8_t>>> blocks_;
    std::size_t cursor_ = 0;
    int handedOut_ = 0;
};

}  // namespace vx::test
