/*
 * Turns the raw bytes of a capability container into the one-line text the test application
 * records. A bounds-limited little-endian Reader pulls fields at each container kind's fixed
 * offsets. Item formats single values by item type, and SizeNote flags a byte count that differs
 * from what the header implies.
 */
#include "standins/twain_app/container_text.h"

#include <cstdio>

#include "datasource/containers.h"

namespace twainapp {
namespace {

using namespace twain;

class Reader {
  public:
    explicit Reader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
    // Bytes past the end read as zero, so a short container yields partial values without reading
    // out of range.
    std::uint32_t At(std::size_t at, std::size_t size) const {
        std::uint32_t v = 0;
        for (std::size_t i = 0; i < size && at + i < bytes_.size(); ++i)
            v |= static_cast<std::uint32_t>(bytes_[at + i]) << (8 * i);
        return v;
    }
    std::size_t size() const { return bytes_.size(); }

  private:
    std::span<const std::uint8_t> bytes_;
};

// FIX32 takes the low 16 bits as the signed whole part and the high 16 as the fraction, so raw
// 0x80000002 prints 2.50. Array items print as four-digit hex.
std::string Item(TW_UINT16 type, TW_UINT16 conType, std::uint32_t raw) {
    char text[32];
    if (type == TWTY_INT16)
        std::snprintf(text, sizeof text, "%d", static_cast<std::int16_t>(raw));
    else if (type == TWTY_FIX32)
        std::snprintf(text, sizeof text, "%.2f",
                      static_cast<std::int16_t>(raw & 0xFFFF) + (raw >> 16) / 65536.0);
    else if (conType == TWON_ARRAY)
        std::snprintf(text, sizeof text, "0x%04X", static_cast<unsigned>(raw));
    else
        std::snprintf(text, sizeof text, "%d", static_cast<int>(raw));
    return text;
}

std::string SizeNote(const Reader& r, std::size_t expected) {
    return r.size() == expected ? "" : " (container of " + std::to_string(r.size()) + " bytes)";
}

}  // namespace

std::string DescribeContainer(std::uint16_t conType, std::span<const std::uint8_t> bytes) {
    static const char* const kTypeNames[] = {"INT8",   "INT16",  "INT32", "UINT8",
                                             "UINT16", "UINT32", "BOOL",  "FIX32"};
    const Reader r(bytes);
    const auto type = static_cast<TW_UINT16>(r.At(0, 2));
    const std::size_t size = ItemSize(type);
    const std::string typeName = type < 8 ? kTypeNames[type] : "type" + std::to_string(type);
    const auto items = [&](std::size_t at, std::uint32_t count) {
        std::string list;
        // Stops at the end of the bytes even when the stated count is larger; the size note then
        // shows the real length.
        for (std::uint32_t i = 0; i < count && at + i * size < r.size(); ++i) {
            if (i != 0)
                list += ',';
            list += Item(type, conType, r.At(at + i * size, size));
        }
        return list + SizeNote(r, at + std::size_t{count} * size);
    };
    // ONEVALUE keeps its item at 2 and is 6 bytes. ARRAY keeps its count at 2 and items from 6.
    // ENUMERATION keeps count, current and default at 2, 6 and 10, with items from 14.
    switch (conType) {
        case TWON_ONEVALUE:
            return "ONEVALUE " + typeName + " " + Item(type, conType, r.At(2, size)) +
                   SizeNote(r, 6);
        case TWON_ARRAY:
            return "ARRAY " + typeName + " " + items(6, r.At(2, 4));
        case TWON_ENUMERATION:
            return "ENUMERATION " + typeName + " " + items(14, r.At(2, 4)) +
                   " current=" + std::to_string(r.At(6, 4)) +
                   " default=" + std::to_string(r.At(10, 4));
        default:
            return "container type " + std::to_string(conType);
    }
}

}  // namespace twainapp
