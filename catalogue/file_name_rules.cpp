#include "catalogue/file_name_rules.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace vx {
namespace {

char Upper(char c) {
    return static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](char x, char y) { return Upper(x) == Upper(y); });
}

// The ANSI code page's superscript one, two and three, which the platform also
// takes as port numbers.
bool IsPortDigit(char c) {
    const auto u = static_cast<unsigned char>(c);
    return (c >= '1' && c <= '9') || u == 0xB9 || u == 0xB2 || u == 0xB3;
}

}  // namespace

bool IsReservedDeviceName(std::string_view name) {
    // The device is named by the text before the first dot, blanks after it ignored.
    std::string_view base = name.substr(0, name.find('.'));
    while (!base.empty() && base.back() == ' ')
        base.remove_suffix(1);
    static constexpr std::array<std::string_view, 4> kDevices = {"CON", "PRN", "AUX", "NUL"};
    if (std::any_of(kDevices.begin(), kDevices.end(),
                    [&](std::string_view d) { return EqualsIgnoringCase(base, d); }))
        return true;
    return base.size() == 4 &&
           (EqualsIgnoringCase(base.substr(0, 3), "COM") ||
            EqualsIgnoringCase(base.substr(0, 3), "LPT")) &&
           IsPortDigit(base[3]);
}

bool IsSafeFileName(std::string_view name) {
    if (name.empty() || name.size() > kMaxFileNameLength || name == "." || name == "..")
        return false;
    constexpr std::string_view kForbidden = "\\/:*?\"<>|";
    const bool plainCharacters = std::all_of(name.begin(), name.end(), [&](char c) {
        const auto u = static_cast<unsigned char>(c);
        // Bytes above 0x7F are characters of the ANSI code page, as the file system
        // hands them out for names it holds.
        return u >= 0x20 && u != 0x7F && kForbidden.find(c) == std::string_view::npos;
    });
    if (!plainCharacters)
        return false;
    // The platform drops trailing dots and blanks: the file would get another name.
    if (name.back() == '.' || name.back() == ' ')
        return false;
    return !IsReservedDeviceName(name);
}

}  // namespace vx
