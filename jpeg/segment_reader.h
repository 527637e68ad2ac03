#pragma once
// The contents of one marker segment, read front to back through a remaining length,
// as the scan reads its entropy-coded data through its BitReader: whatever a segment
// claims inside (table counts, component counts), a handler cannot read past the
// segment's end. A read that would is refused and reads nothing.

#include <cstdint>

namespace vx {

class SegmentReader {
  public:
    SegmentReader() = default;
    // The bytes of `data` from offset `begin` up to (not including) `end`.
    SegmentReader(const std::uint8_t* data, std::uint32_t begin, std::uint32_t end)
        : data_(data), pos_(begin), end_(end) {}

    std::uint32_t remaining() const { return end_ - pos_; }
    bool empty() const { return pos_ == end_; }
    // Stream offset of the next byte (Huffman symbols stay in the stream).
    std::uint32_t offset() const { return pos_; }

    bool Byte(std::uint8_t& out) {
        if (remaining() < 1)
            return false;
        out = data_[pos_++];
        return true;
    }
    // A 16-bit field, most significant byte first.
    bool Word(std::uint32_t& out) {
        if (remaining() < 2)
            return false;
        out = (std::uint32_t{data_[pos_]} << 8) | data_[pos_ + 1];
        pos_ += 2;
        return true;
    }
    // The next `n` bytes, or nullptr when fewer remain.
    const std::uint8_t* Take(std::uint32_t n) {
        if (remaining() < n)
            return nullptr;
        const std::uint8_t* at = data_ + pos_;
        pos_ += n;
        return at;
    }
    bool Skip(std::uint32_t n) { return Take(n) != nullptr; }
    // The next `n` bytes as a reader of their own; this reader moves past them.
    bool Split(std::uint32_t n, SegmentReader& front) {
        if (remaining() < n)
            return false;
        front = SegmentReader(data_, pos_, pos_ + n);
        pos_ += n;
        return true;
    }

  private:
    const std::uint8_t* data_ = nullptr;
    std::uint32_t pos_ = 0;
    std::uint32_t end_ = 0;
};

}  // namespace vx
