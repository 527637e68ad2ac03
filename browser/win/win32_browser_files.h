#pragma once
// The browser's files on Windows: ANSI paths, whole-file writes into a temporary file
// the platform names in the target's folder, flushed, then renamed over the target
// (which keeps its attributes) only when complete.

#include "browser/browser_view.h"

namespace vx {

class Win32BrowserFiles final : public BrowserFiles {
  public:
    bool Exists(const std::string& path) override;
    bool IsFileInFolder(const std::string& path, const std::string& folder) override;
    WriteResult WriteWhole(const std::string& path, std::span<const std::uint8_t> bytes) override;
    WriteResult CopyWhole(const std::string& from, const std::string& to) override;
    bool Delete(const std::string& path) override;
    std::vector<std::string> FindJpegFiles(const std::string& folder) override;
};

}  // namespace vx
