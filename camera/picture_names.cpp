/*
 * Converts between the camera's eight name bytes and catalogue names usable as file names.
 * CatalogueName drops trailing blanks and writes '%' plus two uppercase hex digits for each
 * non-printable byte, each character barred from file names, each '%' and a final dot.
 * CameraFileName undoes this, padding with blanks.
 */
#include "camera/picture_names.h"

#include <algorithm>

namespace vx {
namespace {

constexpr char kEscape = '%';
constexpr std::string_view kHexDigits = "0123456789ABCDEF";

bool KeptAsIs(char c) {
    constexpr std::string_view kNotInFileNames = "\\/:*?\"<>|%";
    return c >= ' ' && c <= '~' && kNotInFileNames.find(c) == std::string_view::npos;
}

void AppendEscaped(std::string& out, char c) {
    const auto byte = static_cast<unsigned char>(c);
    out += kEscape;
    out += kHexDigits[byte >> 4];
    out += kHexDigits[byte & 0x0F];
}

// Only uppercase digits count, matching AppendEscaped, so "%2a" stays three literal characters.
int HexValue(char c) {
    const auto at = kHexDigits.find(c);
    return at == std::string_view::npos ? -1 : static_cast<int>(at);
}

}  // namespace

std::string CatalogueName(const FileName8& file) {
    std::size_t length = file.size();
    // CameraFileName restores the trimmed blanks: "AB" becomes "AB" plus six blanks.
    while (length > 0 && file[length - 1] == ' ')
        --length;
    std::string out;
    for (std::size_t i = 0; i < length; ++i) {
        const char c = file[i];
        // A dot at the end would be dropped by the file system.
        const bool lastDot = c == '.' && i + 1 == length;
        if (KeptAsIs(c) && !lastDot)
            out += c;
        else
            AppendEscaped(out, c);
    }
    return out;
}

FileName8 CameraFileName(std::string_view catalogueName) {
    FileName8 file;
    file.fill(' ');
    std::size_t n = 0;
    for (std::size_t i = 0; i < catalogueName.size() && n < file.size(); ++i) {
        char c = catalogueName[i];
        // A '%' without two hex digits after it is copied as is; decoding stops after eight bytes.
        if (c == kEscape && i + 2 < catalogueName.size() && HexValue(catalogueName[i + 1]) >= 0 &&
            HexValue(catalogueName[i + 2]) >= 0) {
            c = static_cast<char>(HexValue(catalogueName[i + 1]) * 16 +
                                  HexValue(catalogueName[i + 2]));
            i += 2;
        }
        file[n++] = c;
    }
    return file;
}

}  // namespace vx
