#pragma once
// A camera file's two names. The camera knows a file by its eight name bytes exactly as
// its directory holds them, and every request to it carries those bytes. The rest of
// the system (the catalogue, the grid's labels, the saved files) knows the picture by
// a name that is always safe as a file name, made from the same bytes:
//   - printable ASCII characters stay as they are, except \ / : * ? " < > | and %;
//   - blanks at the end are the directory's padding and are dropped; other blanks stay;
//   - every other byte (those characters, control bytes, zero, bytes above 0x7E) and a
//     dot at the end become "%" and two upper-case hex digits.
// So "SBCD0001" stays "SBCD0001", "S\..\..\" becomes "S%5C..%5C..%5C", "SAB" with
// five padding blanks becomes "SAB". The rule is one-to-one: the camera's bytes are
// recovered from the safe name whenever a request is made for a catalogue entry.

#include <string>
#include <string_view>

#include "camera/records.h"

namespace vx {

// The safe name of the camera file `file`.
std::string CatalogueName(const FileName8& file);

// The camera's bytes behind a name CatalogueName made (padded with blanks). A plain
// 8-character name gives itself; a longer one is cut at 8 bytes.
FileName8 CameraFileName(std::string_view catalogueName);

}  // namespace vx
