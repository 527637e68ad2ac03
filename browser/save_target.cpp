/*
 * Turns a picture's name into the file name and full path a save writes to, refusing any name
 * IsSafeFileName rejects.
 */
#include "browser/save_target.h"

#include "browser/labels.h"
#include "catalogue/file_name_rules.h"

namespace vx {

std::string SavedFileName(std::string_view pictureName, bool fromCamera) {
    if (fromCamera)
        return std::string(pictureName) + ".jpg";
    return std::string(FileNameOf(pictureName));
}

std::optional<std::string> SaveTarget(std::string_view targetFolder, std::string_view fileName) {
    if (!IsSafeFileName(fileName))
        return std::nullopt;
    return std::string(targetFolder) + std::string(fileName);
}

}  // namespace vx
