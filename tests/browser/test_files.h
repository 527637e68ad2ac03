#pragma once
// Files for the browser's tests: in memory (Windows-style paths, writes that can be
// made to fail) and on disk in a temporary folder, for the commands whose decoder
// opens the files itself.

#include <cstdint>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "browser/browser_view.h"

namespace vx::test {

using Bytes = std::vector<std::uint8_t>;

class MemoryFiles final : public BrowserFiles {
  public:
    bool Exists(const std::string& path) override { return files.count(path) != 0; }
    // Directly inside `folder` and not one of `folders`.
    bool IsFileInFolder(const std::string& path, const std::string& folder) override;
    WriteResult WriteWhole(const std::string& path, std::span<const std::uint8_t> bytes) override;
    WriteResult CopyWhole(const std::string& from, const std::string& to) override;
    bool Delete(const std::string& path) override;
    // Names directly in `folder` ending in ".jpg" (any case), in name order.
    std::vector<std::string> FindJpegFiles(const std::string& folder) override;

    std::map<std::string, Bytes> files;
    std::set<std::string> failingWrites;  // writes to these paths fail, leaving them as they were
    std::vector<std::string> deleted;
    std::set<std::string> folders;  // paths that are folders, not files
};

// A folder of its own under the system's temporary folder, removed with the object.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // The folder as the browser takes it: ending with its separator.
    std::string folder() const { return path_.string() + "/"; }
    void Write(const std::string& name, const Bytes& bytes) const;

  private:
    std::filesystem::path path_;
};

// The real file system. Paths are the platform's: a backslash separates folders, as
// it does on Windows, so a name that would climb out of a folder there does here too.
class DiskFiles final : public BrowserFiles {
  public:
    bool Exists(const std::string& path) override;
    bool IsFileInFolder(const std::string& path, const std::string& folder) override;
    WriteResult WriteWhole(const std::string& path, std::span<const std::uint8_t> bytes) override;
    WriteResult CopyWhole(const std::string& from, const std::string& to) override;
    bool Delete(const std::string& path) override;
    std::vector<std::string> FindJpegFiles(const std::string& folder) override;
};

Bytes ReadWholeFile(const std::filesystem::path& path);

}  // namespace vx::test
