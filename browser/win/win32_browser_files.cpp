#include "browser/win/win32_browser_files.h"

#include <windows.h>

#include <cstring>

namespace vx {
namespace {

// The attributes a replaced file keeps; the others describe what the file is.
constexpr DWORD kKeptAttributes = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN |
                                  FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                                  FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

std::string FolderOf(const std::string& path) {
    const auto slash = path.find_last_of("\\/");
    return slash == std::string::npos ? std::string(".\\") : path.substr(0, slash + 1);
}

// A new empty file in the target's folder, named by the platform: it fits wherever the
// target fits and belongs to no one else. Empty on failure.
std::string TemporaryBeside(const std::string& path) {
    char name[MAX_PATH] = {};
    if (GetTempFileNameA(FolderOf(path).c_str(), "vx", 0, name) == 0)
        return {};
    return name;
}

std::string FullPath(const std::string& path) {
    char full[MAX_PATH] = {};
    const DWORD length = GetFullPathNameA(path.c_str(), MAX_PATH, full, nullptr);
    if (length == 0 || length >= MAX_PATH)
        return {};
    return std::string(full, length);
}

// Writes and flushes: the bytes are on the disk before the name points at them.
bool WriteFileWhole(const std::string& path, std::span<const std::uint8_t> bytes) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, TRUNCATE_EXISTING,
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
    ok = ok && FlushFileBuffers(file);
    ok = CloseHandle(file) && ok;
    return ok;
}

bool FlushFile(const std::string& path) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    const bool flushed = FlushFileBuffers(file) != FALSE;
    return CloseHandle(file) && flushed;
}

// Puts the complete temporary file in the target's place; a replaced file's attributes
// stay with the name.
BrowserFiles::WriteResult Replace(const std::string& temporary, const std::string& path) {
    const DWORD before = GetFileAttributesA(path.c_str());
    if (!MoveFileExA(temporary.c_str(), path.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        DeleteFileA(temporary.c_str());
        return BrowserFiles::WriteResult::Failed;
    }
    if (before != INVALID_FILE_ATTRIBUTES)
        SetFileAttributesA(path.c_str(), (before & kKeptAttributes) | FILE_ATTRIBUTE_ARCHIVE);
    return BrowserFiles::WriteResult::Written;
}

}  // namespace

bool Win32BrowserFiles::Exists(const std::string& path) {
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool Win32BrowserFiles::IsFileInFolder(const std::string& path, const std::string& folder) {
    // As the platform resolves them: a device name becomes "\\.\NAME", dots and blanks
    // at the end go, "..", "/" and "\" steps are taken.
    const std::string file = FullPath(path);
    std::string parent = FullPath(folder);
    if (file.empty() || parent.empty())
        return false;
    if (parent.back() != '\\')
        parent += '\\';
    if (file.size() <= parent.size() ||
        CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, file.data(),
                       static_cast<int>(parent.size()), parent.data(),
                       static_cast<int>(parent.size())) != CSTR_EQUAL ||
        file.find_first_of("\\/", parent.size()) != std::string::npos)
        return false;
    const DWORD attributes = GetFileAttributesA(file.c_str());
    return attributes == INVALID_FILE_ATTRIBUTES ||
           (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) == 0;
}

BrowserFiles::WriteResult Win32BrowserFiles::WriteWhole(const std::string& path,
                                                        std::span<const std::uint8_t> bytes) {
    const std::string temporary = TemporaryBeside(path);
    if (temporary.empty())
        return WriteResult::Failed;
    if (!WriteFileWhole(temporary, bytes)) {
        DeleteFileA(temporary.c_str());
        return WriteResult::Failed;
    }
    return Replace(temporary, path);
}

BrowserFiles::WriteResult Win32BrowserFiles::CopyWhole(const std::string& from,
                                                       const std::string& to) {
    const std::string temporary = TemporaryBeside(to);
    if (temporary.empty())
        return WriteResult::Failed;
    // The copy takes the source's attributes; the replaced file's are set afterwards.
    if (!CopyFileA(from.c_str(), temporary.c_str(), FALSE) ||
        !SetFileAttributesA(temporary.c_str(), FILE_ATTRIBUTE_NORMAL) || !FlushFile(temporary)) {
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
