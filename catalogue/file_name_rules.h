#pragma once
// What makes a name fit to be one file inside a chosen folder on the platform: no
// separators, no drive or stream colon, no wildcards, quotes or control bytes, no
// device of the system, and nothing the platform would silently change (a trailing
// dot or blank). The save checks every target against these rules before it writes.

#include <cstddef>
#include <string_view>

namespace vx {

// The longest file name (one path component) the platform's file systems take.
inline constexpr std::size_t kMaxFileNameLength = 255;

// CON, PRN, AUX, NUL, COM1-COM9 and LPT1-LPT9 (also with the superscript digits 1, 2
// and 3 of the ANSI code page), in any letter case, alone or followed by an extension
// or by blanks: such a name opens the device, not a file.
bool IsReservedDeviceName(std::string_view name);

// True when `name` can only ever name one plain file directly inside a folder: not
// empty, at most kMaxFileNameLength bytes, no control byte, none of \ / : * ? " < > |,
// not "." or "..", not ending in a dot or a blank, and no reserved device name. Bytes
// above 0x7F pass: they are characters of the ANSI code page.
bool IsSafeFileName(std::string_view name);

}  // namespace vx
