#pragma once
// Capability containers as the bytes an application reads and writes: the records of
// TWAIN packed to 2 bytes, little-endian. The data source builds answers here and
// reads an application's set requests here; the platform shell only moves the bytes in
// and out of global memory. Every value is carried as a 32-bit raw item: narrower
// types in the low bytes, a FIX32 as Whole in the low and Frac in the high 16 bits.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "datasource/twain_defs.h"

namespace twain {

using Container = std::vector<std::uint8_t>;

// Bytes of one item of this type; 0 for a type containers here do not carry.
std::size_t ItemSize(TW_UINT16 itemType);

Container OneValue(TW_UINT16 itemType, TW_UINT32 item);
Container Enumeration(TW_UINT16 itemType, std::span<const TW_UINT32> items, TW_UINT32 currentIndex,
                      TW_UINT32 defaultIndex);
Container Array(TW_UINT16 itemType, std::span<const TW_UINT32> items);

// The single value an application's set request names: the item of a one-value
// container or the current item of an enumeration. Empty when the container is of
// another type, of an item type not carried here, or shorter than it says.
struct RequestedValue {
    TW_UINT16 itemType;
    TW_UINT32 raw;
};
std::optional<RequestedValue> ReadRequest(TW_UINT16 conType, std::span<const std::uint8_t> bytes);

// The number a raw item of this type stands for (signed types sign-extended, a FIX32
// as its fraction); empty for types that are not numbers.
std::optional<double> NumberOf(const RequestedValue& value);

TW_FIX32 ToFix32(double value);
double FromFix32(TW_FIX32 value);
TW_UINT32 RawFix32(TW_FIX32 value);

}  // namespace twain
