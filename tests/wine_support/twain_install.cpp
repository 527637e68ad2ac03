#include "tests/wine_support/twain_install.h"

#include <windows.h>

namespace vx::test {

std::string InstalledTwainSource::ManagerFolder() {
    char dir[MAX_PATH] = {};
    GetWindowsDirectoryA(dir, MAX_PATH);
    return std::string(dir) + (sizeof(void*) == 8 ? "\\twain_64" : "\\twain_32");
}

InstalledTwainSource::InstalledTwainSource(const std::string& sourceFile,
                                           const std::string& pickerFile) {
    CreateDirectoryA(ManagerFolder().c_str(), nullptr);
    Install(sourceFile, SourcePath());
    Install(pickerFile, PickerPath());
}

void InstalledTwainSource::Install(const std::string& from, const std::string& target) {
    const std::string saved = target + ".vx-saved";
    // A run that was killed leaves its copy installed and the original saved: the saved
    // file is then the original and stays as it is.
    const bool alreadySaved = GetFileAttributesA(saved.c_str()) != INVALID_FILE_ATTRIBUTES;
    const bool present = GetFileAttributesA(target.c_str()) != INVALID_FILE_ATTRIBUTES;
    if (!alreadySaved && present && !CopyFileA(target.c_str(), saved.c_str(), FALSE)) {
        error_ = "cannot save " + target;
        return;
    }
    placed_.push_back({target, saved});  // from here the target may hold our copy
    if (from.empty()) {
        DeleteFileA(target.c_str());
        if (GetFileAttributesA(target.c_str()) != INVALID_FILE_ATTRIBUTES)
            error_ = "cannot remove " + target;
    } else if (!CopyFileA(from.c_str(), target.c_str(), FALSE)) {
        error_ = "cannot copy " + from + " to " + target;
    }
}

InstalledTwainSource::~InstalledTwainSource() {
    for (const Placed& p : placed_) {
        if (GetFileAttributesA(p.saved.c_str()) != INVALID_FILE_ATTRIBUTES)
            MoveFileExA(p.saved.c_str(), p.target.c_str(), MOVEFILE_REPLACE_EXISTING);
        else
            DeleteFileA(p.target.c_str());
    }
}

}  // namespace vx::test
