/*
 * Builds the byte form of one-value, enumeration and array containers, and reads an application's
 * set request back out of such bytes. PutLe and GetLe are the only byte writers and readers, so
 * every field is little-endian with no padding between fields. Items are written at the width
 * ItemSize gives their type, while a one-value container's item field is always four bytes. The
 * FIX32 helpers convert between doubles, the two-field record and the packed 32-bit raw form that
 * NumberOf unpacks.
 */
#include "datasource/containers.h"

#include <cmath>

namespace twain {
namespace {

// Appends the low `size` bytes of value, least significant first; a size of 2 keeps only the low
// 16 bits, so 0x12345678 gives the bytes 78 56.
void PutLe(Container& out, TW_UINT32 value, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i)
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// Reads `size` bytes from offset `at` as a little-endian number; the caller must already have
// checked that at + size lies inside bytes, as nothing here does.
TW_UINT32 GetLe(std::span<const std::uint8_t> bytes, std::size_t at, std::size_t size) {
    TW_UINT32 value = 0;
    for (std::size_t i = 0; i < size; ++i)
        value |= static_cast<TW_UINT32>(bytes[at + i]) << (8 * i);
    return value;
}

// The item type (2 bytes) and the 4-byte item field of a one-value container.
constexpr std::size_t kOneValueSize = 2 + 4;
// The item type, count, current index and default index that come before an enumeration's items.
constexpr std::size_t kEnumerationHeader = 2 + 4 + 4 + 4;

}  // namespace

// A zero size is how ReadRequest turns down a type; Enumeration and Array given such a type write
// only their header, since PutLe with size 0 appends nothing.
std::size_t ItemSize(TW_UINT16 itemType) {
    switch (itemType) {
        case TWTY_INT8:
        case TWTY_UINT8:
            return 1;
        case TWTY_INT16:
        case TWTY_UINT16:
        case TWTY_BOOL:
            return 2;
        case TWTY_INT32:
        case TWTY_UINT32:
        case TWTY_FIX32:
            return 4;
        default:
            return 0;
    }
}

Container OneValue(TW_UINT16 itemType, TW_UINT32 item) {
    Container out;
    PutLe(out, itemType, 2);
    PutLe(out, item, 4);  // the item field is 32 bits whatever the type
    return out;
}

// The indices are written as given, and nothing checks them against items.size(). Three
// TWTY_UINT16 items make 14 + 3 * 2 = 20 bytes.
Container Enumeration(TW_UINT16 itemType, std::span<const TW_UINT32> items, TW_UINT32 currentIndex,
                      TW_UINT32 defaultIndex) {
    Container out;
    PutLe(out, itemType, 2);
    PutLe(out, static_cast<TW_UINT32>(items.size()), 4);
    PutLe(out, currentIndex, 4);
    PutLe(out, defaultIndex, 4);
    for (const TW_UINT32 item : items)
        PutLe(out, item, ItemSize(itemType));
    return out;
}

// Like an enumeration without the two index fields: two TWTY_UINT16 items make 2 + 4 + 2 * 2 = 10
// bytes.
Container Array(TW_UINT16 itemType, std::span<const TW_UINT32> items) {
    Container out;
    PutLe(out, itemType, 2);
    PutLe(out, static_cast<TW_UINT32>(items.size()), 4);
    for (const TW_UINT32 item : items)
        PutLe(out, item, ItemSize(itemType));
    return out;
}

std::optional<RequestedValue> ReadRequest(TW_UINT16 conType, std::span<const std::uint8_t> bytes) {
    if (bytes.size() < 2)
        return std::nullopt;
    const auto itemType = static_cast<TW_UINT16>(GetLe(bytes, 0, 2));
    const std::size_t size = ItemSize(itemType);
    if (size == 0)
        return std::nullopt;
    // A one-value container's item starts at offset 2, and only its low `size` bytes are read; a
    // TWTY_UINT16 request reads bytes 2 and 3.
    if (conType == TWON_ONEVALUE) {
        if (bytes.size() < kOneValueSize)
            return std::nullopt;
        return RequestedValue{itemType, GetLe(bytes, 2, size)};
    }
    if (conType == TWON_ENUMERATION) {
        if (bytes.size() < kEnumerationHeader)
            return std::nullopt;
        const TW_UINT32 count = GetLe(bytes, 2, 4);
        const TW_UINT32 current = GetLe(bytes, 6, 4);
        // Both the stated count and the bytes actually present must reach the current item. With
        // current 2 and UINT16 items, 20 bytes pass because (20 - 14) / 2 = 3 > 2, while 18 bytes
        // fail because 4 / 2 = 2. Dividing rather than multiplying keeps the check free of
        // overflow.
        if (current >= count || (bytes.size() - kEnumerationHeader) / size <= current)
            return std::nullopt;
        return RequestedValue{itemType, GetLe(bytes, kEnumerationHeader + current * size, size)};
    }
    return std::nullopt;
}

std::optional<double> NumberOf(const RequestedValue& value) {
    const TW_UINT32 raw = value.raw;
    switch (value.itemType) {
        case TWTY_INT8:
            return static_cast<std::int8_t>(raw & 0xFF);
        case TWTY_INT16:
            return static_cast<std::int16_t>(raw & 0xFFFF);
        case TWTY_INT32:
            return static_cast<std::int32_t>(raw);
        case TWTY_UINT8:
            return raw & 0xFF;
        case TWTY_UINT16:
        case TWTY_BOOL:
            return raw & 0xFFFF;
        case TWTY_UINT32:
            return raw;
        // The raw item holds Whole in its low and Frac in its high 16 bits, the layout RawFix32
        // builds.
        case TWTY_FIX32:
            return FromFix32(
                {static_cast<TW_INT16>(raw & 0xFFFF), static_cast<TW_UINT16>(raw >> 16)});
        default:
            return std::nullopt;
    }
}

// Rounds to the nearest 1/65536 and splits the two's-complement result. For example, -1.5 scales
// to -98304 (0xFFFE8000), giving Whole -2 and Frac 0x8000, which FromFix32 turns back into -2 +
// 0.5.
TW_FIX32 ToFix32(double value) {
    const auto scaled = static_cast<std::int32_t>(std::lround(value * 65536.0));
    return TW_FIX32{static_cast<TW_INT16>(scaled >> 16), static_cast<TW_UINT16>(scaled & 0xFFFF)};
}

double FromFix32(TW_FIX32 value) {
    return value.Whole + value.Frac / 65536.0;
}

// Whole is cast to 16 unsigned bits first so that a negative whole does not spread sign bits into
// Frac's half: Whole -2 with Frac 0x8000 packs to 0x8000FFFE.
TW_UINT32 RawFix32(TW_FIX32 value) {
    return static_cast<TW_UINT16>(value.Whole) | static_cast<TW_UINT32>(value.Frac) << 16;
}

}  // namespace twain
