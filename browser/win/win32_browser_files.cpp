#include "browser/win/win32_browser_files.h"

#include <windows.h>

namespace vx {
namespace {

// A name beside the target that no picture uses; removed again on every failure.
std::string TemporaryBeside(const std::string& path) {
    return path + ".part" + std::to_string(GetCurrentProcessId());
}

bool WriteFileWhole(const std::string& path, std::span<const std::uint8_t> bytes) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    bool ok = true;
    std::size_t done = 0;
    while (ok && done < bytes.size()) {
        const DWORD chunk =
            static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 20));
        DWORD written = 0;
        ok = WriteFile(file, bytes.data() + done, chunk, &written, nullptr) && written == chunk;
        done += written;
    }
    ok = CloseHandle(file) && ok;
    return ok;
}

BrowserFiles::WriteResult Replace(const std::string& temporary, const std::string& path) {
    if (MoveFileExA(temporary.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING))
        return BrowserFiles::WriteResult::Written;
    DeleteFileA(temporary.c_str());
    return BrowserFiles::WriteResult::Failed;
}

}  // namespace

bool Win32BrowserFiles::Exists(const std::string& path) {
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

BrowserFiles::WriteResult Win32BrowserFiles::WriteWhole(const std::string& path,
                                                        std::span<const std::uint8_t> bytes) {
    const std::string temporary = TemporaryBeside(path);
    if (!WriteFileWhole(temporary, bytes)) {
        DeleteFileA(temporary.c_str());
        return WriteResult::Failed;
    }
    return Replace(temporary, path);
}

BrowserFiles::WriteResult Win32BrowserFiles::CopyWhole(const std::string& from,
                                                       const std::string& to) {
    const std::string temporary = TemporaryBeside(to);
    if (!CopyFileA(from.c_str(), temporary.c_str(), FALSE)) {
        DeleteFileA(temporary.c_str());
        return WriteResult::Failed;
    }
    return Replace(temporary, to);
}

bool Win32BrowserFiles::Delete(const std::string& path) {
    return DeleteFileA(path.c_str()) != FALSE;
}

std::vector<std::string> Win32BrowserFiles::FindJpegFiles(const std::string& folder) {
    std::vector<std::string> names;
    WIN32_FIND_DATAA found{};
    HANDLE search = FindFirstFileA((folder + "*.jpg").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return names;
    do {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            names.emplace_back(found.cFileName);
    } while (FindNextFileA(search, &found));
    FindClose(search);
    return names;
}

}  // namespace vx
