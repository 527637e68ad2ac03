#include "standins/twain_source/source_install.h"

#include <windows.h>

namespace twainsource {

std::string InstalledSource::ManagerSourcePath() {
    char dir[MAX_PATH] = {};
    GetWindowsDirectoryA(dir, MAX_PATH);
#ifdef _WIN64
    return std::string(dir) + "\\twain_64\\sane.ds";
#else
    return std::string(dir) + "\\twain_32\\sane.ds";
#endif
}

InstalledSource::InstalledSource(const std::string& sourceFile)
    : target_(ManagerSourcePath()), saved_(target_ + ".vx-saved") {
    CreateDirectoryA(target_.substr(0, target_.find_last_of('\\')).c_str(), nullptr);
    // A run that was killed leaves its copy installed and the original saved: the saved
    // file is then the original and stays as it is.
    const bool alreadySaved = GetFileAttributesA(saved_.c_str()) != INVALID_FILE_ATTRIBUTES;
    const bool present = GetFileAttributesA(target_.c_str()) != INVALID_FILE_ATTRIBUTES;
    if (!alreadySaved && present && !CopyFileA(target_.c_str(), saved_.c_str(), FALSE)) {
        error_ = "cannot save " + target_;
        return;
    }
    installed_ = true;  // from here the target may hold our copy
    if (!CopyFileA(sourceFile.c_str(), target_.c_str(), FALSE))
        error_ = "cannot copy " + sourceFile + " to " + target_;
}

InstalledSource::~InstalledSource() {
    if (!installed_)
        return;
    if (GetFileAttributesA(saved_.c_str()) != INVALID_FILE_ATTRIBUTES)
        MoveFileExA(saved_.c_str(), target_.c_str(), MOVEFILE_REPLACE_EXISTING);
    else
        DeleteFileA(target_.c_str());
}

}  // namespace twainsource
