/*
 * Derives display texts from names and paths: a picture label cut at its last backslash and capped
 * at 11 characters, a status line capped at 35, a target folder with its separator, and a path's
 * file name.
 */
#include "browser/labels.h"

#include <cstring>

namespace vx {

std::string ShortLabel(const char* name) {
    if (name == nullptr)
        return {};
    const std::string_view whole(name, std::strlen(name));
    if (whole.size() <= 1)
        return {};
    // The first character is never looked at: "C\..." is not split.
    std::string_view label = whole;
    // Scans backwards and stops at the last backslash; a backslash at index 1 stops the scan
    // without splitting, so "C\pic" stays whole while "ab\pic.jpg" gives "pic.jpg".
    for (std::size_t i = whole.size() - 1; i >= 1; --i) {
        if (whole[i] == '\\') {
            if (i >= 2)
                label = whole.substr(i + 1);
            break;
        }
    }
    constexpr std::size_t kLongest = 11;
    constexpr std::size_t kKept = 9;
    // Example: "holiday_photo.jpg" (17 characters) becomes "holiday_p..." (9 characters and the
    // dots).
    if (label.size() > kLongest)
        return std::string(label.substr(0, kKept)) + "...";
    return std::string(label);
}

std::string FolderStatusText(std::string_view path) {
    constexpr std::size_t kLongest = 35;
    if (path.size() > kLongest)
        return std::string(path.substr(0, kLongest)) + "...";
    return std::string(path);
}

std::string TargetFolder(std::string_view chosen) {
    std::string folder(chosen);
    if (folder.size() > 3)
        folder += '\\';
    return folder;
}

std::string_view FileNameOf(std::string_view path) {
    const auto slash = path.find_last_of("\\/");
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

}  // namespace vx
