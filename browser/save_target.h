#pragma once
// Where a save may write a picture: one plain file directly inside the chosen folder,
// under a name that is safe as a file name (catalogue/file_name_rules.h). A picture
// whose name is not is left out of the save and named at its end.

#include <optional>
#include <string>
#include <string_view>

namespace vx {

// The file name a picture is saved under: a camera picture's catalogue name and
// ".jpg", a folder picture's own file name (the text after its last separator).
std::string SavedFileName(std::string_view pictureName, bool fromCamera);

// `targetFolder` (ending with its separator, or a drive root) followed by `fileName`,
// or nothing when `fileName` is not safe as a file name.
std::optional<std::string> SaveTarget(std::string_view targetFolder, std::string_view fileName);

}  // namespace vx
