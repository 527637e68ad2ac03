#pragma once
// The bytes of one download, owned by whoever holds the object: later downloads do not
// touch them, and they go when it goes. A caller that keeps a download across a message
// box or any other modal loop therefore still has its own bytes afterwards.

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

namespace vx {

// A view of downloaded bytes, valid while what it views lives.
using PictureBytes = std::span<const std::uint8_t>;

class Download {
  public:
    // No download: empty.
    Download() = default;
    // `block` holds at least `size` bytes (a serial download is whole 512-byte blocks);
    // the file is its first `size`.
    Download(std::vector<std::uint8_t> block, std::uint32_t size)
        : block_(std::move(block)), size_(block_.size() >= size ? size : 0) {}
    Download(Download&&) noexcept = default;
    Download& operator=(Download&&) noexcept = default;
    Download(const Download&) = delete;
    Download& operator=(const Download&) = delete;

    bool empty() const { return size_ == 0; }
    std::size_t size() const { return size_; }
    const std::uint8_t* data() const { return block_.data(); }
    PictureBytes bytes() const { return {block_.data(), size_}; }
    PictureBytes::iterator begin() const { return bytes().begin(); }
    PictureBytes::iterator end() const { return bytes().end(); }

  private:
    std::vector<std::uint8_t> block_;
    std::uint32_t size_ = 0;
};

}  // namespace vx
