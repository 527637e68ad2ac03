/*
 * Builds a folder under the temp path, named uniquely within the process, and deletes it
 * recursively when the object goes. RemoveTree walks a folder with FindFirstFile and descends into
 * subfolders before it removes the folder itself.
 */
#include "tests/wine_support/temp_folder.h"

#include <windows.h>

#include <atomic>

namespace vx::test {

TempFolder::TempFolder(const std::string& tag) {
    // Shared by every TempFolder in the process and atomic, so two folders made at once on
    // different threads still get different numbers.
    static std::atomic<int> counter{0};
    char temp[MAX_PATH + 1] = {};
    GetTempPathA(sizeof temp, temp);
    std::string base(temp);
    if (!base.empty() && base.back() == '\\')
        base.pop_back();
    path_ = base + "\\vx-" + tag + "-" + std::to_string(GetCurrentProcessId()) + "-" +
            std::to_string(++counter);
    // A folder left by an earlier process with the same id goes first.
    RemoveTree(path_);
    CreateDirectoryA(path_.c_str(), nullptr);
}

TempFolder::~TempFolder() {
    RemoveTree(path_);
}

void RemoveTree(const std::string& folder) {
    WIN32_FIND_DATAA data;
    const HANDLE find = FindFirstFileA((folder + "\\*").c_str(), &data);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            const std::string name = data.cFileName;
            if (name == "." || name == "..")
                continue;
            const std::string path = folder + "\\" + name;
            if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                // Depth first: a folder can only be removed once it is empty, so its contents go
                // before the RemoveDirectoryA at the end.
                RemoveTree(path);
            } else {
                // DeleteFileA fails on a read-only file, so the attribute is cleared first.
                SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
                DeleteFileA(path.c_str());
            }
        } while (FindNextFileA(find, &data));
        FindClose(find);
    }
    RemoveDirectoryA(folder.c_str());
}

}  // namespace vx::test
