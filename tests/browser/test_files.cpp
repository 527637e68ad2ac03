/*
 * Two test versions of the browser's file interface, plus a temporary folder that removes itself.
 * MemoryFiles keeps whole files in a map keyed by backslash-separated path. It also keeps sets of
 * paths whose writes fail and paths that are folders, and a log of every delete asked of it.
 * DiskFiles works on the real file system and turns each backslash into a slash before any call.
 * Both list '.jpg' names that sit directly inside a folder, in name order.
 */
#include "tests/browser/test_files.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <fstream>
#include <iterator>
#include <unistd.h>

namespace vx::test {
namespace {

// Only the last four characters are compared, lower-cased, so 'A.JPG' matches while 'a.jpeg' does
// not.
bool HasJpegExtension(const std::string& name) {
    if (name.size() < 4)
        return false;
    std::string tail = name.substr(name.size() - 4);
    std::transform(tail.begin(), tail.end(), tail.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return tail == ".jpg";
}

// A Windows path on this disk: backslashes separate folders.
std::filesystem::path OnDisk(const std::string& path) {
    std::string native = path;
    std::replace(native.begin(), native.end(), '\\', '/');
    return native;
}

}  // namespace

// With folder 'C:\pics\', the path 'C:\pics\a.jpg' passes, and 'C:\pics\sub\a.jpg' fails on the
// backslash after the prefix. The folder itself fails the length test.
bool MemoryFiles::IsFileInFolder(const std::string& path, const std::string& folder) {
    return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
           path.find('\\', folder.size()) == std::string::npos && folders.count(path) == 0;
}

BrowserFiles::WriteResult MemoryFiles::WriteWhole(const std::string& path,
                                                  std::span<const std::uint8_t> bytes) {
    // This is checked before the map is touched, so a failing path keeps its old bytes or stays
    // absent.
    if (failingWrites.count(path) != 0)
        return WriteResult::Failed;
    files[path] = Bytes(bytes.begin(), bytes.end());
    return WriteResult::Written;
}

BrowserFiles::WriteResult MemoryFiles::CopyWhole(const std::string& from, const std::string& to) {
    const auto source = files.find(from);
    if (source == files.end() || failingWrites.count(to) != 0)
        return WriteResult::Failed;
    files[to] = source->second;
    return WriteResult::Written;
}

bool MemoryFiles::Delete(const std::string& path) {
    // The path is logged even when nothing by that name exists; the result tells whether a file
    // went.
    deleted.push_back(path);
    return files.erase(path) != 0;
}

std::vector<std::string> MemoryFiles::FindJpegFiles(const std::string& folder) {
    std::vector<std::string> names;  // the map keeps them in name order
    for (const auto& [path, bytes] : files) {
        if (path.size() <= folder.size() || path.compare(0, folder.size(), folder) != 0)
            continue;
        const std::string name = path.substr(folder.size());
        if (name.find('\\') == std::string::npos && HasJpegExtension(name))
            names.push_back(name);
    }
    return names;
}

TempDir::TempDir() {
    // The process id separates test programs and the counter separates objects in one process.
    // remove_all clears anything an earlier run left under the same name.
    static std::atomic<int> serial{0};
    path_ = std::filesystem::temp_directory_path() /
            ("vx-browser-" + std::to_string(::getpid()) + "-" + std::to_string(serial++));
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
    std::error_code ec;
    // The error_code form keeps the destructor from throwing when removal fails.
    std::filesystem::remove_all(path_, ec);
}

void TempDir::Write(const std::string& name, const Bytes& bytes) const {
    std::ofstream out(path_ / name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

Bytes ReadWholeFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

bool DiskFiles::Exists(const std::string& path) {
    std::error_code ec;
    return std::filesystem::exists(OnDisk(path), ec);
}

bool DiskFiles::IsFileInFolder(const std::string& path, const std::string& folder) {
    std::error_code ec;
    // Both sides are resolved, '..' included, before they are compared. A name such as
    // 'x\..\..\a.jpg' that climbs out of the folder gets another parent and is refused.
    const std::filesystem::path file = std::filesystem::weakly_canonical(OnDisk(path), ec);
    if (ec)
        return false;
    std::filesystem::path parent = std::filesystem::weakly_canonical(OnDisk(folder), ec);
    if (!parent.has_filename())
        parent = parent.parent_path();  // the folder's trailing separator
    if (ec || file.parent_path() != parent)
        return false;
    // A name that does not exist yet passes, since it may be a write target; an existing one must
    // be a regular file, not a folder.
    return !std::filesystem::exists(file, ec) || std::filesystem::is_regular_file(file, ec);
}

BrowserFiles::WriteResult DiskFiles::WriteWhole(const std::string& path,
                                                std::span<const std::uint8_t> bytes) {
    const std::filesystem::path target = OnDisk(path);
    std::filesystem::path temporary = target;
    temporary += ".part";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
        if (!out) {
            std::error_code ec;
            std::filesystem::remove(temporary, ec);
            return WriteResult::Failed;
        }
    }
    std::error_code ec;
    std::filesystem::rename(temporary, target, ec);
    if (ec) {
        std::filesystem::remove(temporary, ec);
        return WriteResult::Failed;
    }
    return WriteResult::Written;
}

BrowserFiles::WriteResult DiskFiles::CopyWhole(const std::string& from, const std::string& to) {
    std::ifstream in(OnDisk(from), std::ios::binary);
    if (!in)
        return WriteResult::Failed;
    // Going through WriteWhole gives copies the same '.part'-then-rename path.
    const Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return WriteWhole(to, bytes);
}

bool DiskFiles::Delete(const std::string& path) {
    std::error_code ec;
    return std::filesystem::remove(OnDisk(path), ec);
}

std::vector<std::string> DiskFiles::FindJpegFiles(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    // A folder that cannot be opened sets ec and yields no entries, so the result is empty.
    for (const auto& entry : std::filesystem::directory_iterator(OnDisk(folder), ec)) {
        const std::string name = entry.path().filename().string();
        if (entry.is_regular_file() && HasJpegExtension(name))
            names.push_back(name);
    }
    // Directory order is unspecified, so the names are sorted to match MemoryFiles.
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace vx::test
