#pragma once
// Colour tests on 0x00RRGGBB pixels read back from bitmaps and the screen.

#include <cstdint>

namespace vx::test {

inline int Red(std::uint32_t rgb) {
    return (rgb >> 16) & 0xFF;
}
inline int Green(std::uint32_t rgb) {
    return (rgb >> 8) & 0xFF;
}
inline int Blue(std::uint32_t rgb) {
    return rgb & 0xFF;
}

// The picture field of a cell frame: a grey, neither black nor white.
inline bool IsFieldGrey(std::uint32_t rgb) {
    return Red(rgb) == Green(rgb) && Green(rgb) == Blue(rgb) && Red(rgb) >= 0x40 &&
           Red(rgb) <= 0xC0;
}

// The selection marks and the EXIT word: strong red and green, little blue.
inline bool IsYellow(std::uint32_t rgb) {
    return Red(rgb) > 0xC0 && Green(rgb) > 0xC0 && Blue(rgb) < 0x40;
}

}  // namespace vx::test
